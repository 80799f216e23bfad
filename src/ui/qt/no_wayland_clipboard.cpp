// Built without Wayland: the X server keeps the clipboard.
#include "ui/qt/clipboard_keepers.h"

bool keep_on_wayland(const std::string&, int) {
    return false;
}
