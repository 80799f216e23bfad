// Windows shows no loupe yet: picking samples the pixel under the pointer
// alone.
#include "ui/loupe.h"
#include "ui/toolkit.h"

void show_loupe(const PixelBlock&) {}

void move_loupe(ScreenPoint) {}

bool loupe_in_the_way(ScreenPoint) {
    return false;
}

void hide_loupe() {}
