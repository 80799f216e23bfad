/*
 * Makes and frees the Image that painting copies from: a top-down 32-bit DIB section, whose
 * negative height puts row 0 at the top, selected into its own memory DC.
 */
#include "ui/win32/image.h"

bool make_image(Image& image, int width, int height) {
    free_image(image);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    image.bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!image.bitmap) return false;
    image.dc = CreateCompatibleDC(nullptr);
    image.replaced = SelectObject(image.dc, image.bitmap);
    image.pixels = static_cast<std::uint32_t*>(bits);
    image.width = width;
    image.height = height;
    return true;
}

void free_image(Image& image) {
    if (image.dc) {
        // The DC's first bitmap goes back before the DC is deleted, so the DIB is no longer
        // selected when it is deleted.
        SelectObject(image.dc, image.replaced);
        DeleteDC(image.dc);
    }
    if (image.bitmap) DeleteObject(image.bitmap);
    image = Image{};
}
