// The input of a single pick started from the command line, where the
// toolkit takes it: the primary button, Enter or Space take the pixel under
// the pointer, Escape or the secondary button cancel, and the arrow keys move
// the pointer by one physical pixel (ten with Shift). Where the toolkit
// cannot take the pointer and the keyboard (a Wayland desktop), the screen
// reader's overlay or the desktop's own picker does.
#pragma once

#include <string>

enum PickAnswer { PICK_PENDING, PICK_TAKE, PICK_CANCEL };

enum PickInputStart {
    PICK_INPUT_TAKEN,      // the toolkit has the pointer and the keyboard
    PICK_INPUT_ELSEWHERE,  // the screen reader takes them
    PICK_INPUT_REFUSED,    // another program holds them; `why` says which
};

// Takes the pointer (showing a crosshair) and the keyboard for the pick,
// waiting briefly where another program holds them.
PickInputStart begin_pick_input(std::string& why);

// What the input has asked for since the pick began.
PickAnswer pick_answer();

// Gives the pointer and the keyboard back.
void end_pick_input();
