// The swatch: a control painted from an off-screen 32-bit DIB of its own
// size in physical pixels.
#include <cstring>

#include "ui/toolkit.h"
#include "ui/win32/image.h"
#include "ui/win32/win32_controls.h"

namespace {

const wchar_t preview_class[] = L"TintoraSwatch";

// The swatch's only pixels. create_preview and resize_preview make them, begin_preview_drawing
// lends them out, and free_preview releases them.
Image image;

// The image in one color, 0x00RRGGBB.
void make_filled_image(int width, int height, std::uint32_t fill) {
    // When make_image fails, nothing is filled.
    if (!make_image(image, width, height)) return;
    // Rows are width pixels with no padding, which is the same stride begin_preview_drawing
    // reports.
    for (int i = 0; i < width * height; ++i)
        image.pixels[i] = fill;
}

LRESULT CALLBACK preview_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            if (image.dc) {
                const RECT& area = paint.rcPaint;
                // Only the invalid rectangle is copied. The image is the control's size, so client
                // and image coordinates match.
                BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top,
                       image.dc, area.left, area.top, SRCCOPY);
            }
            EndPaint(window, &paint);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;  // the image covers every pixel
        default:
            return DefWindowProcW(window, message, wparam, lparam);
    }
}

}  // namespace

void register_preview_class() {
    WNDCLASSEXW kind{};
    kind.cbSize = sizeof kind;
    kind.lpfnWndProc = preview_procedure;
    kind.hInstance = GetModuleHandleW(nullptr);
    kind.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    kind.lpszClassName = preview_class;
    RegisterClassExW(&kind);
}

HWND create_preview(HWND parent, int x, int y, int width, int height) {
    // The swatch starts white.
    make_filled_image(width, height, 0xFFFFFFFF);
    return CreateWindowExW(0, preview_class, L"", WS_CHILD | WS_VISIBLE, x, y, width, height,
                           parent, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// The image is always one color, which it keeps at its new size.
void resize_preview(int width, int height) {
    // The color is read back from the first pixel, with white as the fallback when there is no
    // image yet.
    const std::uint32_t color = image.pixels ? image.pixels[0] : 0xFFFFFFFF;
    make_filled_image(width, height, color);
    // FALSE is passed because WM_ERASEBKGND is swallowed anyway.
    InvalidateRect(hwnd_of(preview_canvas), nullptr, FALSE);
}

void free_preview() {
    free_image(image);
    UnregisterClassW(preview_class, GetModuleHandleW(nullptr));
}

std::optional<PreviewImage> begin_preview_drawing() {
    // There is nothing to draw into before create_preview or after free_preview.
    if (!image.pixels || !preview_canvas) return std::nullopt;
    // Pending GDI work on the DIB must finish before the caller writes its memory directly.
    GdiFlush();
    return PreviewImage{image.pixels, image.width, image.height, image.width};
}

void end_preview_drawing(bool changed) {
    // The caller reports no change, so the repaint is skipped.
    if (!changed) return;
    HWND window = hwnd_of(preview_canvas);
    InvalidateRect(window, nullptr, FALSE);
    // This paints at once rather than waiting for WM_PAINT in the queue.
    UpdateWindow(window);
}
