// An off-screen image the Win32 front end paints from: a top-down 32-bit DIB
// section selected into a memory DC, its words 0x00RRGGBB (the top byte is
// ignored).
#pragma once

#include <windows.h>

#include <cstdint>

struct Image {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ replaced = nullptr;
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

// Frees what `image` holds, then makes it anew at the given size; false,
// with nothing held, when Windows cannot.
bool make_image(Image& image, int width, int height);
void free_image(Image& image);
