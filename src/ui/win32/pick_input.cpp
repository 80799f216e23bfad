// A pick's input on Windows. Not yet: a pick from the command line ends
// with exit code 2 and says so.
#include "ui/pick_input.h"

PickInputStart begin_pick_input(std::string& why) {
    why = "picking from the command line is not available on Windows yet";
    return PICK_INPUT_REFUSED;
}

PickAnswer pick_answer() {
    return PICK_PENDING;
}

void end_pick_input() {}
