// The main window and its eighteen controls. Built once at start-up and kept
// until the process ends; only the toolkit's own folder creates them or looks
// inside a handle, the rest of the program reads and writes them through
// control_ops.h.
#pragma once

#include <array>

// A handle of the window or of one control; what it points at belongs to the
// toolkit.
struct ControlTag;
using Control = ControlTag*;

enum MenuId : int { MENU_EXIT = 0, MENU_HELP = 1, MENU_STOP_PICKING = 2 };

enum FontSlot : int { FONT_BUTTON = 0, FONT_CHANNEL = 1 };

extern Control main_window;
extern Control preview_canvas;
extern Control red_slider;
extern Control green_slider;
extern Control blue_slider;
extern Control red_field;
extern Control green_field;
extern Control blue_field;
extern Control hex_field;
extern Control palette_button;
extern Control hex_label;
extern Control red_label;
extern Control green_label;
extern Control blue_label;
extern Control convert_frame;
extern Control pick_frame;
extern Control pick_button;
extern Control stop_hint_label;
extern Control hover_hint_label;

// Font slots are filled before the window is built, which hands them out.
void load_font(FontSlot slot, const char* face, int points);

// Opens main_window with the given inner size, centred on the primary screen,
// then adds the menu bar and every control.
void build_main_window(int x, int y, int width, int height);

// Destroys the window with its menu and controls, frees the fonts and empties
// every handle.
void destroy_main_window();

// Empties every handle; the toolkit calls it once the controls are gone.
void forget_controls();

// Each label and the field beside it, which the label names for assistive
// technologies.
struct LabelledField {
    Control label;
    Control field;
};
std::array<LabelledField, 4> labelled_fields();
