// The Windows screen: GetDC for the whole screen, held for the run, the
// cursor from GetCursorPos, and one pixel (or the loupe's block of them)
// copied from the screen into a small 32-bit DIB. CAPTUREBLT makes the copy
// include layered (translucent) windows as they are shown, which GetPixel
// leaves out. The process is per-monitor DPI aware, so both are in physical
// pixels of the virtual screen, where monitors left of or above the primary
// have negative coordinates.
#include <windows.h>

#include <array>
#include <memory>

#include "color/pack_color.h"
#include "picking/screen_backend.h"

namespace {

struct GdiScreen {
    HDC screen = nullptr;
    HDC copy = nullptr;
    HBITMAP pixel = nullptr;
    HGDIOBJ replaced = nullptr;
    const std::uint32_t* bits = nullptr;  // 0x00RRGGBB, loupe_cells a row
};

void close_screen(void* state) {
    auto* dc = static_cast<GdiScreen*>(state);
    if (dc->copy) {
        SelectObject(dc->copy, dc->replaced);
        DeleteDC(dc->copy);
    }
    if (dc->pixel) DeleteObject(dc->pixel);
    if (dc->screen) ReleaseDC(nullptr, dc->screen);
    delete dc;
}

void* open_screen() {
    auto dc = std::make_unique<GdiScreen>();
    dc->screen = GetDC(nullptr);
    if (!dc->screen) return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = loupe_cells;
    info.bmiHeader.biHeight = -loupe_cells;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    dc->pixel = CreateDIBSection(dc->screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    dc->copy = CreateCompatibleDC(dc->screen);
    if (!dc->pixel || !dc->copy) {
        close_screen(dc.release());
        return nullptr;
    }
    dc->replaced = SelectObject(dc->copy, dc->pixel);
    dc->bits = static_cast<const std::uint32_t*>(bits);
    return dc.release();
}

std::optional<ScreenPoint> read_cursor(void*) {
    POINT cursor;
    if (!GetCursorPos(&cursor)) return std::nullopt;
    return ScreenPoint{cursor.x, cursor.y};
}

std::optional<std::uint32_t> read_pixel(void* state, int x, int y) {
    auto* dc = static_cast<GdiScreen*>(state);
    // Between monitors of different sizes the virtual screen has holes,
    // which show nothing.
    if (!MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONULL)) return std::nullopt;
    if (!BitBlt(dc->copy, 0, 0, 1, 1, dc->screen, x, y, SRCCOPY | CAPTUREBLT)) return std::nullopt;
    GdiFlush();
    return packed_of_image_word(*dc->bits);
}

// The part of the loupe's block that one monitor shows.
struct BlockCopy {
    GdiScreen* dc;
    RECT block;
    bool copied;
    std::array<bool, loupe_cells * loupe_cells> shown;
};

BOOL CALLBACK copy_from_monitor(HMONITOR, HDC, RECT* monitor, LPARAM data) {
    auto& copy = *reinterpret_cast<BlockCopy*>(data);
    RECT part{};
    if (!IntersectRect(&part, &copy.block, monitor)) return TRUE;
    // A copy that reaches off the screen fails whole, or comes back black
    // over some windows: each monitor's part is copied on its own.
    const int left = part.left - copy.block.left, top = part.top - copy.block.top;
    if (!BitBlt(copy.dc->copy, left, top, part.right - part.left, part.bottom - part.top,
                copy.dc->screen, part.left, part.top, SRCCOPY | CAPTUREBLT)) {
        copy.copied = false;
        return FALSE;
    }
    for (int y = top; y < top + part.bottom - part.top; ++y) {
        for (int x = left; x < left + part.right - part.left; ++x)
            copy.shown[static_cast<std::size_t>(y * loupe_cells + x)] = true;
    }
    return TRUE;
}

// The loupe's pixels, copied from each monitor they lie on; those that no
// monitor shows are left out. False when a copy fails: nothing of the block
// is trusted then.
bool read_block(void* state, int x, int y, PixelBlock& block) {
    auto* dc = static_cast<GdiScreen*>(state);
    block = PixelBlock{{x, y}, {}};
    BlockCopy copy{
        dc, {x - loupe_reach, y - loupe_reach, x + loupe_reach + 1, y + loupe_reach + 1}, true, {}};
    if (!EnumDisplayMonitors(nullptr, &copy.block, copy_from_monitor,
                             reinterpret_cast<LPARAM>(&copy)) ||
        !copy.copied) {
        return false;
    }
    GdiFlush();
    for (std::size_t cell = 0; cell < copy.shown.size(); ++cell) {
        if (copy.shown[cell]) block.pixels[cell] = packed_of_image_word(dc->bits[cell]);
    }
    return block.at(0, 0).has_value();
}

}  // namespace

const ScreenBackend gdi_screen_backend = {
    .name = "gdi",
    .for_wayland = false,
    .open = open_screen,
    .close = close_screen,
    .cursor = read_cursor,
    .pixel = read_pixel,
    .block = read_block,
};
