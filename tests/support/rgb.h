// A color as three 8-bit channels, for what tests read off a screen.
#pragma once

#include <cstdint>
#include <ostream>

struct Rgb {
    int red, green, blue;
    bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& rgb) {
    return out << "(" << rgb.red << ", " << rgb.green << ", " << rgb.blue << ")";
}

// The channels of a packed color (red in bits 0-7).
inline Rgb rgb_of(std::uint32_t packed) {
    return {static_cast<int>(packed & 0xFF), static_cast<int>((packed >> 8) & 0xFF),
            static_cast<int>((packed >> 16) & 0xFF)};
}

// The packed color of three channels (red in bits 0-7).
inline std::uint32_t packed_of(Rgb rgb) {
    return static_cast<std::uint32_t>(rgb.red) | (static_cast<std::uint32_t>(rgb.green) << 8) |
           (static_cast<std::uint32_t>(rgb.blue) << 16);
}

// A screen pattern in which every pixel up to 2048 x 2048 has a color of its
// own, and none is grey, black or white (green is always below 128, blue
// never): a pixel read one off, darkened or blended shows.
inline Rgb pattern_color(int x, int y) {
    const auto ux = static_cast<unsigned>(x), uy = static_cast<unsigned>(y);
    return {static_cast<int>(ux & 0xFFu), static_cast<int>(uy & 0x7Fu),
            static_cast<int>(0x80u | ((ux >> 8) & 0x7u) | ((uy >> 7) & 0xFu) << 3)};
}
