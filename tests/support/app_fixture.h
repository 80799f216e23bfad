// A started Tintora inside the test process: start-up as the program runs
// it, real passes of the main loop, and the window torn down afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>

#include <QColor>
#include <QString>

class QLineEdit;
class QWidget;

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

struct Event;
void PrintTo(const Event& event, std::ostream* out);

class AppTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};

void run_passes(int count);
// Runs passes until two in a row handed out nothing, at most `limit`.
void run_passes_until_idle(int limit = 100);

// Input the way the window system delivers it: posted, so that the next
// wait_event processes it, rather than sent straight to the widget.
void post_key(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text);
void post_text(QWidget* target, const QString& text);
// Types `text` one key at a time, with passes until idle after each key.
void type_slowly(QWidget* target, const QString& text);

QColor swatch_pixel(int x, int y);
// True when every pixel that the swatch shows has this color.
bool swatch_is(QColor color);

// Everything the user can see change, for "nothing changed" checks.
struct Snapshot {
    std::int64_t red, green, blue;
    QString fields[4];
    int sliders[3];
    int picking;
    QColor swatch;
    bool operator==(const Snapshot&) const = default;
};
Snapshot snapshot();

// Runs `action` from inside the next modal dialog's own loop, once it is up.
void when_modal(std::function<void(QWidget*)> action);
