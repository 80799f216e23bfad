// An output's pixels exactly as the compositor shows them: one screen copy
// of the whole output, in physical pixels, unscaled. (grim scales its
// pictures to the output's logical size times a scale of its own, which
// blends pixels where the output's scale does not divide its size.)
#pragma once

#include <cstddef>
#include <string>

#include "support/picture.h"

// The `index`-th output (in the order the compositor announced them) of the
// compositor listening at `socket`; an empty picture when it cannot be had.
Picture copy_output(const std::string& socket, std::size_t index);
