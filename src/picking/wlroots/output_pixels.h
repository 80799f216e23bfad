// Between a compositor's logical coordinates and an output's physical pixels.
// wlroots scales a captured logical box to pixels by truncating each of its
// numbers times the scale, in single precision, so at a fractional scale a
// one-pixel box can miss physical pixels altogether: captures here are two to
// four logical pixels wide and high.
#pragma once

// The physical pixel under a logical position on an output `pixels` wide,
// kept on the output.
int physical_pixel(double logical, double scale, int pixels);

// The capture that holds physical pixel `physical` of an output
// `logical_size` logical pixels across: where it starts and how long it is,
// in logical pixels, and where the pixel lies in it, in physical pixels.
// A pixel beyond the output gives a span the compositor will refuse.
struct CaptureSpan {
    int start;
    int length;
    int offset;
};
CaptureSpan span_holding(int physical, double scale, int logical_size);

// The same for `count` pixels from `first` on, all in one capture: the
// offset is the first's.
CaptureSpan span_covering(int first, int count, double scale, int logical_size);

// A surface placed at a logical position and sized in logical pixels is shown
// by the compositor over the pixels its two edges round to. The box whose
// start rounds nearest `physical` and which shows at least `pixels` pixels,
// as few more as can be, kept on an output `logical_size` across: its start
// and length, and the first pixel and the number of pixels it shows.
struct SurfaceBox {
    int start;
    int length;
    int first;
    int pixels;
};
SurfaceBox surface_box(int physical, int pixels, double scale, int logical_size);
