#pragma once

// Ends the window title and the help text.
inline constexpr char32_t publisher_address[] = U"https://tintora.example";
