// The layout of a pixel in a Wayland shared-memory buffer, from the format
// code the compositor announces. Every one of these formats is a
// little-endian word with the channels at fixed bits.
#pragma once

#include <cstdint>
#include <optional>

#include "picking/pixel_format.h"

// Nothing for a format without plain red, green and blue channels.
std::optional<PixelLayout> shm_layout(std::uint32_t format);
