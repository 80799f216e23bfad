// The main window and its eighteen controls. Built once at start-up and kept
// until the process ends; only ui/ creates them, the rest of the program reads
// and writes them through control_ops.h.
#pragma once

#include <array>

#include <QFont>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QWidget;
class PreviewCanvas;

enum MenuId : int { MENU_EXIT = 0, MENU_HELP = 1, MENU_STOP_PICKING = 2 };

enum FontSlot : int { FONT_BUTTON = 0, FONT_CHANNEL = 1 };

extern QWidget* main_window;
extern PreviewCanvas* preview_canvas;
extern QSlider* red_slider;
extern QSlider* green_slider;
extern QSlider* blue_slider;
extern QLineEdit* red_field;
extern QLineEdit* green_field;
extern QLineEdit* blue_field;
extern QLineEdit* hex_field;
extern QPushButton* palette_button;
extern QLabel* hex_label;
extern QLabel* red_label;
extern QLabel* green_label;
extern QLabel* blue_label;
extern QGroupBox* convert_frame;
extern QGroupBox* pick_frame;
extern QPushButton* pick_button;
extern QLabel* stop_hint_label;
extern QLabel* hover_hint_label;

extern std::array<QFont, 2> fonts;

// Font slots are filled before the window is built, which hands them out.
void load_font(FontSlot slot, const char* face, int points);

// Opens main_window with the given inner size, centred on the primary screen,
// then adds the menu bar and every control.
void build_main_window(int x, int y, int width, int height);

// Destroys the window with its menu and controls and empties every handle.
void destroy_main_window();
