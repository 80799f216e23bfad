// Reading a loupe back off a screenshot: every pixel of each cell, the
// hatch, and the centre's outline.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/rgb.h"
#include "ui/loupe.h"

// What is wrong with a loupe whose picture starts at `at`, shown for a
// pointer at `pointer`, or "". `shown` is what the screen shows at a point;
// `expected` the pixel a cell stands for, or nothing where the cell must
// show the hatch.
std::string wrong_cells(ScreenPoint at, ScreenPoint pointer, const LoupeSize& size,
                        const std::function<Rgb(int x, int y)>& shown,
                        const std::function<std::optional<Rgb>(int x, int y)>& expected);

// What is wrong with where a loupe stands, or "": whole on `monitor` and
// clear of the pixels it magnifies.
std::string wrong_place(const ScreenRect& loupe, ScreenPoint pointer, const ScreenRect& monitor);

// The four corners of a screen whose last pixel is `right`, `bottom`, and the
// middle of each of its edges: where the loupe must flip and keep whole.
std::vector<ScreenPoint> corners_and_edges(int right, int bottom);
