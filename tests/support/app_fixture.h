// A started Tintora inside the test process, on whichever toolkit the build
// has: start-up as the program runs it, real passes of the main loop, input
// delivered the way the window system delivers it, and the window torn down
// afterwards. The declarations here are the same for every toolkit; each
// toolkit's test support defines them.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/rgb.h"
#include "ui/controls.h"
#include "ui/events.h"
#include "ui/text.h"

void PrintTo(const Event& event, std::ostream* out);

class AppTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};

void run_passes(int count);
// Hands out queued events until three calls in a row brought none.
std::vector<Event> drain();
bool has_event(const std::vector<Event>& events, EventKind kind, EventSource source);
// Runs passes until two in a row handed out nothing, at most `limit`.
void run_passes_until_idle(int limit = 100);

// A control's text as UTF-8, for readable comparisons.
std::string text_of(Control control);

// Input the way the window system delivers it: posted, so that the next
// wait_event processes it, rather than sent straight to the control.
void give_focus(Control control);
void post_text(Control field, const std::string& text);
// Types `text` one key at a time, with passes until idle after each key.
void type_slowly(Control field, const std::string& text);
// Selects the field's whole text and deletes it, as the keys would.
void post_delete_all(Control field);
// Puts the field's text cursor after its last character.
void put_cursor_at_end(Control field);
// Moves a slider to `position` as a user's keyboard or mouse would, so that
// the slider reports it.
void move_slider_as_user(Control slider, int position);
// Presses the mouse on the slider's thumb, drags it `dx` pixels to the right
// of where it was pressed, and releases it.
void press_slider_thumb(Control slider);
void drag_slider_thumb(Control slider, int dx);
void release_slider_thumb(Control slider);
// The title bar's close button, the system menu's Close, or Alt+F4.
void request_close();
bool window_visible();

// What the swatch control shows on screen.
Rgb swatch_pixel(int x, int y);
// True when every pixel that the swatch shows has this color.
bool swatch_is(Rgb color);

// Everything the user can see change, for "nothing changed" checks.
struct Snapshot {
    std::int64_t red, green, blue;
    std::string fields[4];
    int sliders[3];
    int picking;
    Rgb swatch;
    bool operator==(const Snapshot&) const = default;
};
Snapshot snapshot();
void PrintTo(const Snapshot& snapshot, std::ostream* out);

// What a modal window showed, seen from inside its own loop.
struct Modal {
    bool message_box = false;
    bool color_dialog = false;
    std::string title;
    std::string text;
    int buttons = 0;
    bool icon = false;
    bool owned_by_main_window = false;
    std::int64_t color = -1;  // the color dialog's preselected color, packed
    std::array<std::int64_t, 16> custom{};
};

// Answers the next modal window, once it is up, from inside its own loop:
// records what it shows in `seen`, runs `inside` there, chooses `choose` in
// a color dialog, then confirms or cancels it.
void answer_next_modal(Modal& seen, bool confirm, std::optional<std::int64_t> choose = {},
                       std::function<void()> inside = {});
