/*
 * Covers the Qt-specific parts of the event contract. Slider focus and moves, button clicks and
 * the Space key, and menu actions must raise their events. The plain S key must be taken as "stop
 * picking" before the focused field sees it. Each test acts on real widgets through QTest or sent
 * key events and then collects what was queued with drain(). The StopKey tests check when that
 * shortcut must and must not fire: with modifiers, auto-repeat, another active window, or a modal
 * help box.
 */
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "color/color_state.h"
#include "support/app_fixture.h"
#include "ui/control_ops.h"
#include "ui/controls.h"
#include "ui/events.h"
#include "ui/qt/qt_controls.h"
#include "ui/toolkit.h"

namespace {

using EventContract = AppTest;

// Focus alone on a slider queues nothing, unlike the text fields.
TEST_F(EventContract, SliderFocusRaisesNothingButEveryMoveDoes) {
    slider_of(red_slider)->setFocus();
    EXPECT_TRUE(drain().empty());
    QTest::keyClick(widget_of(red_slider), Qt::Key_Right);
    QTest::keyClick(widget_of(red_slider), Qt::Key_PageUp);
    EXPECT_TRUE(has_event(drain(), EVENT_CONTROL, source_of(red_slider)));
    // Starting from 0, one Right press plus one PageUp must leave the slider at 11.
    EXPECT_EQ(slider_of(red_slider)->value(), 11);
}

// One event per activation is expected, whether from a mouse click or from Space on the focused
// button.
TEST_F(EventContract, ButtonsRaiseOnClickAndSpace) {
    QTest::mouseClick(widget_of(palette_button), Qt::LeftButton);
    EXPECT_EQ(drain(),
              (std::vector<Event>{{EVENT_CONTROL, source_of(palette_button), DETAIL_CLICKED}}));
    widget_of(pick_button)->setFocus();
    QTest::keyClick(widget_of(pick_button), Qt::Key_Space);
    EXPECT_EQ(drain(),
              (std::vector<Event>{{EVENT_CONTROL, source_of(pick_button), DETAIL_CLICKED}}));
}

// The actions are reached by index: menu 0 item 0 is Exit, menu 1 items 0 and 1 are Help and Stop
// picking. The events must come out in trigger order.
TEST_F(EventContract, MenuItemsRaiseTheirIds) {
    const auto* bar = widget_of(main_window)->findChild<QMenuBar*>();
    const QList<QAction*> menus = bar->actions();
    menus[0]->menu()->actions()[0]->trigger();
    menus[1]->menu()->actions()[0]->trigger();
    menus[1]->menu()->actions()[1]->trigger();
    EXPECT_EQ(drain(), (std::vector<Event>{{EVENT_MENU, MENU_EXIT, DETAIL_NONE},
                                           {EVENT_MENU, MENU_HELP, DETAIL_NONE},
                                           {EVENT_MENU, MENU_STOP_PICKING, DETAIL_NONE}}));
}

using StopKey = AppTest;

// The single event every plain S press must raise.
const Event stop_event{EVENT_MENU, MENU_STOP_PICKING, DETAIL_NONE};

TEST_F(StopKey, PlainSIsTakenBeforeTheFocusedField) {
    field_of(hex_field)->setFocus();
    drain();
    QTest::keyClick(widget_of(hex_field), Qt::Key_S);
    // The field stays empty, so the S never reached it as text.
    EXPECT_EQ(field_of(hex_field)->text(), "");
    EXPECT_EQ(drain(), std::vector<Event>{stop_event});
}

TEST_F(StopKey, EveryPressCountsAutoRepeatIncluded) {
    for (int i = 0; i < 3; ++i) {
        // The last QKeyEvent argument marks presses after the first as auto-repeat. Each must
        // still raise exactly one stop event, and the event is drained per press.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_S, Qt::NoModifier, "s", i > 0);
        QApplication::sendEvent(widget_of(hex_field), &repeat);
        EXPECT_EQ(drain(), std::vector<Event>{stop_event}) << i;
    }
}

// Shift+S must type an S into the field. Ctrl+S and Alt+S must not raise the stop event either.
TEST_F(StopKey, WithAModifierItIsAnOrdinaryKey) {
    field_of(hex_field)->setFocus();
    drain();
    QTest::keyClick(widget_of(hex_field), 'S', Qt::ShiftModifier);
    EXPECT_EQ(field_of(hex_field)->text(), "S");
    QTest::keyClick(widget_of(hex_field), Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(widget_of(hex_field), Qt::Key_S, Qt::AltModifier);
    const std::vector<Event> events = drain();
    EXPECT_FALSE(has_event(events, EVENT_MENU, MENU_STOP_PICKING));
}

// The key goes to a different top-level window made active, so the main window's shortcut must
// stay silent.
TEST_F(StopKey, DoesNothingWhileAnotherWindowIsActive) {
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QTest::keyClick(&other, Qt::Key_S);
    EXPECT_FALSE(has_event(drain(), EVENT_MENU, MENU_STOP_PICKING));
}

// The callback runs while the message box is the active modal widget and presses S on it. pressed
// confirms the callback actually ran before the events are checked.
TEST_F(StopKey, DoesNothingWhileTheHelpBoxIsOpen) {
    Modal seen;
    bool pressed = false;
    answer_next_modal(seen, true, {}, [&] {
        QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_S);
        pressed = true;
    });
    show_message_box(main_window, U"Help", U"text");
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(has_event(drain(), EVENT_MENU, MENU_STOP_PICKING));
}

// Each drain discards the focus and activation events of that step, so only the S press's events
// remain at the end.
TEST_F(StopKey, WorksAgainOnceTheWindowIsActiveAgain) {
    QWidget other;
    other.show();
    drain();
    QApplication::setActiveWindow(&other);
    drain();
    QApplication::setActiveWindow(widget_of(main_window));
    drain();
    QTest::keyClick(widget_of(main_window), Qt::Key_S);
    EXPECT_EQ(drain(), std::vector<Event>{stop_event});
}

}  // namespace
