// The Windows screen: GetDC for the whole screen, held for the run, the
// cursor from GetCursorPos, and one pixel (or the loupe's block of them)
// copied from the screen into a small 32-bit DIB. CAPTUREBLT makes the copy
// include layered (translucent) windows as they are shown, which GetPixel
// leaves out. The process is per-monitor DPI aware, so both are in physical
// pixels of the virtual screen, where monitors left of or above the primary
// have negative coordinates.
#include <windows.h>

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

// The loupe's pixels in one copy; those that no monitor shows are left out.
bool read_block(void* state, int x, int y, PixelBlock& block) {
    auto* dc = static_cast<GdiScreen*>(state);
    block = PixelBlock{{x, y}, {}};
    if (!BitBlt(dc->copy, 0, 0, loupe_cells, loupe_cells, dc->screen, x - loupe_reach,
                y - loupe_reach, SRCCOPY | CAPTUREBLT)) {
        return false;
    }
    GdiFlush();
    // Most blocks lie on one monitor whole; only the others are looked at
    // pixel by pixel.
    const RECT area{x - loupe_reach, y - loupe_reach, x + loupe_reach + 1, y + loupe_reach + 1};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    RECT inside{};
    const bool whole =
        GetMonitorInfoW(MonitorFromRect(&area, MONITOR_DEFAULTTONEAREST), &monitor) &&
        IntersectRect(&inside, &area, &monitor.rcMonitor) && EqualRect(&inside, &area);
    for (int dy = -loupe_reach; dy <= loupe_reach; ++dy) {
        for (int dx = -loupe_reach; dx <= loupe_reach; ++dx) {
            if (!whole && !MonitorFromPoint(POINT{x + dx, y + dy}, MONITOR_DEFAULTTONULL)) continue;
            const std::size_t cell =
                static_cast<std::size_t>((dy + loupe_reach) * loupe_cells + dx + loupe_reach);
            block.pixels[cell] = packed_of_image_word(dc->bits[cell]);
        }
    }
    return true;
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
