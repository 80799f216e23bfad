// Between a compositor's logical coordinates and an output's physical pixels.
// wlroots scales a captured logical box to pixels by truncating each of its
// numbers times the scale, in single precision, so at a fractional scale a
// one-pixel box can miss physical pixels altogether: captures here are two to
// four logical pixels wide and high.
#pragma once

#include <optional>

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

// Whether a capture of `span` holds the `count` pixels it was made for. Where
// the scale does not divide the output's size, no capture of a region within
// the output holds its last pixels (the compositor moves a region that
// reaches past the output back onto it): only a copy of the whole output does.
bool span_holds(const CaptureSpan& span, int count, double scale, int logical_size);

// An output's scale as the compositor draws it: `pixels` physical pixels for
// every `logical` logical ones, in lowest terms. A client is told only the
// output's size in pixels and in logical units, the latter rounded, so the
// scale is the ratio of small numbers (up to twelfths) that gives both
// sizes: nothing where none does.
struct ExactScale {
    int pixels;
    int logical;
};
std::optional<ExactScale> exact_scale(int pixels_wide, int logical_wide, int pixels_high,
                                      int logical_high);

// A surface placed at a logical position and sized in logical pixels is shown
// by the compositor over the pixels its two edges round to. Where both edges
// are multiples of `scale.logical` they fall on whole pixels, so a picture
// as many pixels wide as the box is shown unresampled. Such a box at least
// `pixels` wide, starting at `physical` or the nearest whole-pixel start
// beside it, the one farther from `pointer` first, kept on an output
// `logical_size` across: its start and length in logical pixels, and the
// first pixel and the number of pixels it shows. Nothing where neither
// start keeps it on the output.
struct SurfaceBox {
    int start;
    int length;
    int first;
    int pixels;
};
std::optional<SurfaceBox> exact_box(int physical, int pixels, ExactScale scale, int logical_size,
                                    int pointer);
