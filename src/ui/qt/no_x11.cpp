// Built without X11: no compositing manager to ask anything of, no grabs
// (a Wayland compositor's overlay or picker takes a pick's input) and no X
// clipboard to keep.
#include "ui/pick_input.h"
#include "ui/qt/clipboard_keepers.h"
#include "ui/qt/x11_compositor.h"

void draw_without_effects(QWindow*) {}

bool compositor_running() {
    return false;
}

PickInputStart begin_pick_input(std::string&) {
    return PICK_INPUT_ELSEWHERE;
}

PickAnswer pick_answer() {
    return PICK_PENDING;
}

void end_pick_input() {}

void keep_on_x11(const std::string&, int answer) {
    say(answer, "this build has no X11 clipboard");
}
