// Win32 speaks UTF-16; the program's texts are code points.
#pragma once

#include <string>

#include "ui/text.h"

std::wstring wide_of(const Text& text);
// Unpaired surrogates become U+FFFD.
Text text_of_wide(std::wstring_view wide);
