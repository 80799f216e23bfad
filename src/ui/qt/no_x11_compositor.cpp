// Built without X11: no compositing manager to ask anything of.
#include "ui/qt/x11_compositor.h"

void draw_without_effects(QWindow*) {}

bool compositor_running() {
    return false;
}
