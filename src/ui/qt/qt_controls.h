// Inside the Qt front end a control handle is the QWidget itself.
#pragma once

#include <array>

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QWidget>

#include "ui/controls.h"

class PreviewCanvas;

inline QWidget* widget_of(Control control) {
    return reinterpret_cast<QWidget*>(control);
}
inline Control control_of(const QObject* object) {
    return reinterpret_cast<Control>(const_cast<QObject*>(object));
}
inline QLineEdit* field_of(Control control) {
    return static_cast<QLineEdit*>(widget_of(control));
}
inline QSlider* slider_of(Control control) {
    return static_cast<QSlider*>(widget_of(control));
}
inline QLabel* label_of(Control control) {
    return static_cast<QLabel*>(widget_of(control));
}
PreviewCanvas* canvas_of(Control control);

extern std::array<QFont, 2> fonts;

// Turns the controls' signals and the window system's notifications into
// queued events.
void watch_controls();

// Whether `object` is the loupe's window, whose own moves and repaints are
// no input for the main loop.
bool is_loupe(const QObject* object);

// Ends the current wait for input as input from the window system would:
// for input that reaches the program past Qt's widgets (a pointer grab).
void end_wait_for_input();
