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

std::vector<Event> drain() {
    std::vector<Event> events;
    for (int quiet = 0; quiet < 3;) {
        const Event event = wait_event(1);
        if (event.kind == EVENT_NONE) {
            ++quiet;
        } else {
            quiet = 0;
            events.push_back(event);
        }
    }
    return events;
}

bool has_event(const std::vector<Event>& events, EventKind kind, EventSource source) {
    return std::any_of(events.begin(), events.end(),
                       [&](const Event& e) { return e.kind == kind && e.source == source; });
}

TEST_F(EventContract, ProgramWritesRaiseNothing) {
    set_control_text(red_field, U"12");
    set_control_text(hex_field, U"#0C0000");
    set_slider_position(blue_slider, 77);
    EXPECT_TRUE(drain().empty());
}

TEST_F(EventContract, AnInputsEventsComeOutOnlyInLaterCalls) {
    field_of(red_field)->setFocus();
    drain();
    post_text(red_field, "7");
    // The call that processes the key hands out nothing...
    EXPECT_EQ(wait_event(100).kind, EVENT_NONE);
    EXPECT_EQ(field_of(red_field)->text(), "07");
    // ...and the next one hands out the field's event.
    const Event next = wait_event(1);
    EXPECT_EQ(next.kind, EVENT_CONTROL);
    EXPECT_EQ(next.source, source_of(red_field));
    EXPECT_EQ(next.detail, DETAIL_TEXT_CHANGED);
}

TEST_F(EventContract, AWaitWithNothingToDoReturnsNothingInTime) {
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(wait_event(30).kind, EVENT_NONE);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}

TEST_F(EventContract, AnEventEqualToTheNewestQueuedOneIsNotQueuedAgain) {
    raise_event(EVENT_CONTROL, source_of(red_slider), DETAIL_SCROLLED);
    raise_event(EVENT_CONTROL, source_of(red_slider), DETAIL_SCROLLED);
    raise_event(EVENT_CONTROL, source_of(green_slider), DETAIL_SCROLLED);
    raise_event(EVENT_CONTROL, source_of(red_slider), DETAIL_SCROLLED);
    const std::vector<Event> events = drain();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].source, source_of(red_slider));
    EXPECT_EQ(events[1].source, source_of(green_slider));
    EXPECT_EQ(events[2].source, source_of(red_slider));
}

TEST_F(EventContract, FocusChangesRaiseFieldEvents) {
    field_of(red_field)->setFocus();
    const std::vector<Event> gained = drain();
    ASSERT_EQ(gained.size(), 1u);
    EXPECT_EQ(gained[0], (Event{EVENT_CONTROL, source_of(red_field), DETAIL_FOCUS_GAINED}));
    field_of(green_field)->setFocus();
    const std::vector<Event> moved = drain();
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved[0], (Event{EVENT_CONTROL, source_of(red_field), DETAIL_FOCUS_LOST}));
    EXPECT_EQ(moved[1], (Event{EVENT_CONTROL, source_of(green_field), DETAIL_FOCUS_GAINED}));
}

TEST_F(EventContract, SliderFocusRaisesNothingButEveryMoveDoes) {
    slider_of(red_slider)->setFocus();
    EXPECT_TRUE(drain().empty());
    QTest::keyClick(widget_of(red_slider), Qt::Key_Right);
    QTest::keyClick(widget_of(red_slider), Qt::Key_PageUp);
    EXPECT_TRUE(has_event(drain(), EVENT_CONTROL, source_of(red_slider)));
    EXPECT_EQ(slider_of(red_slider)->value(), 11);
}

TEST_F(EventContract, ButtonsRaiseOnClickAndSpace) {
    QTest::mouseClick(widget_of(palette_button), Qt::LeftButton);
    EXPECT_EQ(drain(),
              (std::vector<Event>{{EVENT_CONTROL, source_of(palette_button), DETAIL_CLICKED}}));
    widget_of(pick_button)->setFocus();
    QTest::keyClick(widget_of(pick_button), Qt::Key_Space);
    EXPECT_EQ(drain(),
              (std::vector<Event>{{EVENT_CONTROL, source_of(pick_button), DETAIL_CLICKED}}));
}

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

TEST_F(EventContract, CloseRequestLeavesTheWindowOpen) {
    EXPECT_FALSE(widget_of(main_window)->close());
    EXPECT_TRUE(widget_of(main_window)->isVisible());
    EXPECT_EQ(drain(), (std::vector<Event>{{EVENT_CLOSE, source_of(main_window), DETAIL_NONE}}));
}

using StopKey = AppTest;

const Event stop_event{EVENT_MENU, MENU_STOP_PICKING, DETAIL_NONE};

TEST_F(StopKey, PlainSIsTakenBeforeTheFocusedField) {
    field_of(hex_field)->setFocus();
    drain();
    QTest::keyClick(widget_of(hex_field), Qt::Key_S);
    EXPECT_EQ(field_of(hex_field)->text(), "");
    EXPECT_EQ(drain(), std::vector<Event>{stop_event});
}

TEST_F(StopKey, EveryPressCountsAutoRepeatIncluded) {
    for (int i = 0; i < 3; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_S, Qt::NoModifier, "s", i > 0);
        QApplication::sendEvent(widget_of(hex_field), &repeat);
        EXPECT_EQ(drain(), std::vector<Event>{stop_event}) << i;
    }
}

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

TEST_F(StopKey, DoesNothingWhileAnotherWindowIsActive) {
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QTest::keyClick(&other, Qt::Key_S);
    EXPECT_FALSE(has_event(drain(), EVENT_MENU, MENU_STOP_PICKING));
}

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
