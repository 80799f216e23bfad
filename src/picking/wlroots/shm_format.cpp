/*
 * Maps a Wayland shared-memory format code to the layout of its pixels by a linear search of a
 * fixed table. The layout gives the bytes per pixel and the masks of red, green and blue within
 * the little-endian word. A code the table lacks gives nothing, so callers can refuse buffers
 * whose channels they cannot pick apart.
 */
#include "picking/wlroots/shm_format.h"

#include <wayland-client-protocol.h>

std::optional<PixelLayout> shm_layout(std::uint32_t format) {
    struct Known {
        std::uint32_t format;
        PixelLayout layout;
    };
    // Each alpha format and its X twin share one layout, since only the color channels are
    // described. The masks set each channel's width: ARGB2101010 holds red in the ten bits
    // 0x3FF00000, and RGB565 holds green in the six bits 0x07E0.
    static constexpr Known known[] = {
        {WL_SHM_FORMAT_ARGB8888, {4, false, 0x00FF0000, 0x0000FF00, 0x000000FF}},
        {WL_SHM_FORMAT_XRGB8888, {4, false, 0x00FF0000, 0x0000FF00, 0x000000FF}},
        {WL_SHM_FORMAT_ABGR8888, {4, false, 0x000000FF, 0x0000FF00, 0x00FF0000}},
        {WL_SHM_FORMAT_XBGR8888, {4, false, 0x000000FF, 0x0000FF00, 0x00FF0000}},
        {WL_SHM_FORMAT_RGBA8888, {4, false, 0xFF000000, 0x00FF0000, 0x0000FF00}},
        {WL_SHM_FORMAT_RGBX8888, {4, false, 0xFF000000, 0x00FF0000, 0x0000FF00}},
        {WL_SHM_FORMAT_BGRA8888, {4, false, 0x0000FF00, 0x00FF0000, 0xFF000000}},
        {WL_SHM_FORMAT_BGRX8888, {4, false, 0x0000FF00, 0x00FF0000, 0xFF000000}},
        {WL_SHM_FORMAT_ARGB2101010, {4, false, 0x3FF00000, 0x000FFC00, 0x000003FF}},
        {WL_SHM_FORMAT_XRGB2101010, {4, false, 0x3FF00000, 0x000FFC00, 0x000003FF}},
        {WL_SHM_FORMAT_ABGR2101010, {4, false, 0x000003FF, 0x000FFC00, 0x3FF00000}},
        {WL_SHM_FORMAT_XBGR2101010, {4, false, 0x000003FF, 0x000FFC00, 0x3FF00000}},
        {WL_SHM_FORMAT_RGB888, {3, false, 0xFF0000, 0x00FF00, 0x0000FF}},
        {WL_SHM_FORMAT_BGR888, {3, false, 0x0000FF, 0x00FF00, 0xFF0000}},
        {WL_SHM_FORMAT_RGB565, {2, false, 0xF800, 0x07E0, 0x001F}},
        {WL_SHM_FORMAT_BGR565, {2, false, 0x001F, 0x07E0, 0xF800}},
    };
    for (const Known& entry : known) {
        // The first entry whose code matches gives the layout; each code appears once in the
        // table.
        if (entry.format == format) return entry.layout;
    }
    // For example, a YUV or 16-bit-float format falls through to here.
    return std::nullopt;
}
