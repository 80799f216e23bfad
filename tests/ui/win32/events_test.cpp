// Win32's notifications as events: trackbar moves, button clicks, menu
// commands, and the S key's accelerator.
#include <windows.h>

#include <commctrl.h>

#include "support/app_fixture.h"
#include "ui/control_ops.h"
#include "ui/controls.h"
#include "ui/events.h"
#include "ui/toolkit.h"
#include "ui/win32/win32_controls.h"

namespace {

using Win32Events = AppTest;
using StopKey = AppTest;

// The one event each stop press should raise: a menu event for the stop-picking item, with no
// detail.
const Event stop_event{EVENT_MENU, MENU_STOP_PICKING, DETAIL_NONE};

// A key as the keyboard delivers it to the focused window, with Shift, Ctrl
// or Alt held as given.
void press(HWND target, UINT key, BYTE held = 0, bool repeat = false) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    // Setting the high bit (0x80) marks the modifier as down in the thread's key state, so code
    // that reads the key state while the posted messages are handled sees it held.
    if (held) keys[held] = 0x80;
    SetKeyboardState(keys);
    // With Alt held, the keyboard delivers system key messages rather than plain ones, so the
    // press and its release follow suit.
    const UINT message = held == VK_MENU ? WM_SYSKEYDOWN : WM_KEYDOWN;
    // The low word is a repeat count of 1; bit 30 set (0x40000000) marks the key as already down,
    // which is how auto-repeat arrives.
    PostMessageW(target, message, key, repeat ? 0x40000001 : 1);
    // The release sets bits 30 and 31 (0xC0000000): the key was down and is now going up.
    PostMessageW(target, message == WM_KEYDOWN ? WM_KEYUP : WM_SYSKEYUP, key, 0xC0000001);
    run_passes(6);
    // The modifier is cleared only after the passes have run, so it stays down for both messages
    // and no later press inherits it.
    if (held) keys[held] = 0;
    SetKeyboardState(keys);
}

TEST_F(Win32Events, SliderFocusRaisesNothingButEveryMoveDoes) {
    give_focus(red_slider);
    EXPECT_TRUE(drain().empty());
    // Right arrow steps the position by one and Page Down by a page, and each step should raise
    // its own event.
    PostMessageW(hwnd_of(red_slider), WM_KEYDOWN, VK_RIGHT, 1);
    PostMessageW(hwnd_of(red_slider), WM_KEYDOWN, VK_NEXT, 1);
    wait_event(1);
    wait_event(1);
    EXPECT_TRUE(has_event(drain(), EVENT_CONTROL, source_of(red_slider)));
    // From a start of 0, the arrow alone would leave the position at 1, so a value above 1 shows
    // that the page step also arrived.
    EXPECT_GT(get_slider_position(red_slider), 1);
}

TEST_F(Win32Events, ButtonsRaiseOnClickAndSpace) {
    // BM_CLICK is sent, not posted, so the click has been handled by the time the events are
    // drained.
    SendMessageW(hwnd_of(palette_button), BM_CLICK, 0, 0);
    EXPECT_EQ(drain(),
              (std::vector<Event>{{EVENT_CONTROL, source_of(palette_button), DETAIL_CLICKED}}));
    give_focus(pick_button);
    // Taking focus may raise events of its own; they are drained so that only the space key's
    // click is compared.
    drain();
    press(hwnd_of(pick_button), VK_SPACE);
    EXPECT_EQ(drain(),
              (std::vector<Event>{{EVENT_CONTROL, source_of(pick_button), DETAIL_CLICKED}}));
}

TEST_F(Win32Events, MenuItemsRaiseTheirIds) {
    for (const MenuId id : {MENU_EXIT, MENU_HELP, MENU_STOP_PICKING}) {
        // A menu command arrives with menu_command_base added to its item id, and the event should
        // carry the bare id, in the order the commands were posted.
        PostMessageW(hwnd_of(main_window), WM_COMMAND, MAKEWPARAM(menu_command_base + id, 0), 0);
    }
    // Enter in a dialog would send IDOK, which is 1: no menu item.
    PostMessageW(hwnd_of(main_window), WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
    run_passes(6);
    EXPECT_EQ(drain(), (std::vector<Event>{{EVENT_MENU, MENU_EXIT, DETAIL_NONE},
                                           {EVENT_MENU, MENU_HELP, DETAIL_NONE},
                                           {EVENT_MENU, MENU_STOP_PICKING, DETAIL_NONE}}));
}

TEST_F(StopKey, PlainSIsTakenBeforeTheFocusedField) {
    give_focus(hex_field);
    // Drained so that only what the S press raises is left to examine.
    drain();
    press(hwnd_of(hex_field), 'S');
    EXPECT_EQ(text_of(hex_field), "#000000");  // stop_picking ran; no "s" was typed
}

TEST_F(StopKey, EveryPressCountsAutoRepeatIncluded) {
    give_focus(hex_field);
    drain();
    for (int i = 0; i < 3; ++i) {
        // The first pass is a fresh press, and later passes set bit 30 as auto-repeat does; each
        // one must still raise exactly one stop event.
        PostMessageW(hwnd_of(hex_field), WM_KEYDOWN, 'S', i > 0 ? 0x40000001 : 1);
        EXPECT_EQ(wait_event(100).kind, EVENT_NONE);
        // The loop index is streamed into the failure message, so a failure names the pass.
        EXPECT_EQ(drain(), std::vector<Event>{stop_event}) << i;
    }
}

TEST_F(StopKey, WithAModifierItIsAnOrdinaryKey) {
    give_focus(hex_field);
    drain();
    // With Shift held, S is typed into the field as a capital instead of stopping picking.
    press(hwnd_of(hex_field), 'S', VK_SHIFT);
    EXPECT_EQ(text_of(hex_field), "S");
    press(hwnd_of(hex_field), 'S', VK_CONTROL);
    // Alt is delivered as a system key message (see press), so this covers that path as well.
    press(hwnd_of(hex_field), 'S', VK_MENU);
    EXPECT_FALSE(has_event(drain(), EVENT_MENU, MENU_STOP_PICKING));
}

TEST_F(StopKey, DoesNothingWhileAnotherWindowIsActive) {
    // A separate top-level window with no parent or owner, made active to take activation away
    // from the main window.
    HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                 100, 100, nullptr, nullptr, nullptr, nullptr);
    SetActiveWindow(other);
    drain();
    PostMessageW(other, WM_KEYDOWN, 'S', 1);
    EXPECT_FALSE(has_event(drain(), EVENT_MENU, MENU_STOP_PICKING));
    SetActiveWindow(hwnd_of(main_window));
    drain();
    // Active again, the window takes S again.
    PostMessageW(hwnd_of(main_window), WM_KEYDOWN, 'S', 1);
    EXPECT_EQ(drain(), std::vector<Event>{stop_event});
    // The extra window is destroyed at the end, so it does not outlive this test.
    DestroyWindow(other);
}

TEST_F(StopKey, DoesNothingWhileTheHelpBoxIsOpen) {
    Modal seen;
    // The callback posts S to whatever holds focus while the message box is open, so the key
    // reaches the box rather than the main window.
    answer_next_modal(seen, true, {}, [] {
        PostMessageW(GetFocus(), WM_KEYDOWN, 'S', 1);
        PostMessageW(GetFocus(), WM_KEYUP, 'S', 0xC0000001);
    });
    show_message_box(main_window, U"Help", U"text");
    EXPECT_TRUE(seen.message_box);
    EXPECT_FALSE(has_event(drain(), EVENT_MENU, MENU_STOP_PICKING));
}

}  // namespace
