#include <QApplication>
#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>

#include "app/application.h"
#include "app/dispatch.h"
#include "color/color_state.h"
#include "picking/picking.h"
#include "support/app_fixture.h"
#include "ui/controls.h"
#include "ui/events.h"
#include "ui/preview_canvas.h"

namespace {

using Dispatch = AppTest;

TEST_F(Dispatch, SliderEventsRunTheirSliderHandler) {
    const struct {
        QSlider* slider;
        QLineEdit* field;
    } rows[] = {{red_slider, red_field}, {green_slider, green_field}, {blue_slider, blue_field}};
    for (const auto& row : rows) {
        {
            const ProgramWrite quiet;
            row.slider->setValue(99);
        }
        dispatch_event({EVENT_CONTROL, source_of(row.slider), DETAIL_SCROLLED});
        EXPECT_EQ(row.field->text(), "99");
    }
    EXPECT_EQ(hex_field->text(), "#636363");
}

TEST_F(Dispatch, FieldEventsRunTheirFieldHandler) {
    const struct {
        QLineEdit* field;
        QSlider* slider;
    } rows[] = {{red_field, red_slider}, {green_field, green_slider}, {blue_field, blue_slider}};
    for (const auto& row : rows) {
        {
            const ProgramWrite quiet;
            row.field->setText("17");
        }
        dispatch_event({EVENT_CONTROL, source_of(row.field), DETAIL_FOCUS_LOST});
        EXPECT_EQ(row.slider->value(), 17);
    }
    EXPECT_EQ((std::array{red, green, blue}), (std::array<std::int64_t, 3>{17, 17, 17}));
}

TEST_F(Dispatch, HexFieldEventRunsOnHexField) {
    {
        const ProgramWrite quiet;
        hex_field->setText("102030");
    }
    dispatch_event({EVENT_CONTROL, source_of(hex_field), DETAIL_FOCUS_GAINED});
    EXPECT_EQ(red_field->text(), "16");
    EXPECT_EQ(blue_slider->value(), 48);
}

TEST_F(Dispatch, PickButtonStartsPicking) {
    dispatch_event({EVENT_CONTROL, source_of(pick_button), DETAIL_CLICKED});
    EXPECT_EQ(picking_active, 1);
}

TEST_F(Dispatch, PaletteButtonOpensTheColorDialog) {
    bool opened = false;
    when_modal([&](QWidget* modal) {
        opened = qobject_cast<QColorDialog*>(modal) != nullptr;
        static_cast<QDialog*>(modal)->reject();
    });
    dispatch_event({EVENT_CONTROL, source_of(palette_button), DETAIL_CLICKED});
    EXPECT_TRUE(opened);
}

TEST_F(Dispatch, HelpShowsTheHelpBox) {
    QString title, text;
    int buttons = 0;
    bool plain = false;
    when_modal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        buttons = static_cast<int>(box->buttons().size());
        plain = box->icon() == QMessageBox::NoIcon && box->parentWidget() == main_window;
        box->accept();
    });
    const Snapshot before = snapshot();
    dispatch_event({EVENT_MENU, MENU_HELP, DETAIL_NONE});
    EXPECT_EQ(title, "Help");
    EXPECT_EQ(text, "For info how to use: https://tintora.example");
    EXPECT_EQ(buttons, 1);
    EXPECT_TRUE(plain);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Dispatch, StopPickingRunsEvenWhenNotPicking) {
    dispatch_event({EVENT_MENU, MENU_STOP_PICKING, DETAIL_NONE});
    EXPECT_EQ(hex_field->text(), "#000000");
    EXPECT_EQ(red_field->text(), "0");
}

TEST_F(Dispatch, ExitEndsTheProcessAtOnceWithCodeZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(dispatch_event({EVENT_MENU, MENU_EXIT, DETAIL_NONE}), ::testing::ExitedWithCode(0),
                "");
}

TEST_F(Dispatch, EverythingElseDoesNothing) {
    {
        const ProgramWrite quiet;
        red_field->setText("40");
        hex_field->setText("123456");
        green_slider->setValue(9);
    }
    const Snapshot before = snapshot();
    const Event ignored[] = {
        {EVENT_NONE, 0, DETAIL_NONE},
        {EVENT_MENU, 3, DETAIL_NONE},
        {EVENT_MENU, static_cast<EventSource>(-1), DETAIL_NONE},
        {EVENT_CONTROL, source_of(preview_canvas), DETAIL_CLICKED},
        {EVENT_CONTROL, source_of(red_label), DETAIL_NONE},
        {EVENT_CONTROL, source_of(main_window), DETAIL_NONE},
        {EVENT_CLOSE, source_of(main_window), DETAIL_NONE},
    };
    for (const Event& event : ignored)
        dispatch_event(event);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(main_window->isVisible());
}

using MainLoop = AppTest;

TEST_F(MainLoop, ClampsChannelFieldsOnAPassThatTimedOut) {
    {
        const ProgramWrite quiet;
        red_field->setText("300");
        green_field->setText("255");
        blue_field->setText("");
    }
    const Event event = run_pass(1);
    EXPECT_EQ(event.kind, EVENT_NONE);
    EXPECT_EQ(red_field->text(), "255");
    EXPECT_EQ(green_field->text(), "255");
    EXPECT_EQ(blue_field->text(), "");
    EXPECT_EQ(red, 0);  // the clamp alone does not touch the color
}

TEST_F(MainLoop, ThePassThatBringsTheCloseRequestStillClamps) {
    main_window->close();
    {
        const ProgramWrite quiet;
        blue_field->setText("999");
    }
    EXPECT_EQ(run_pass(1).kind, EVENT_CLOSE);
    EXPECT_EQ(blue_field->text(), "255");
    EXPECT_TRUE(main_window->isVisible());
}

TEST_F(MainLoop, WaitsTheDisplayIntervalOnlyWhilePicking) {
    EXPECT_EQ(pass_wait_ms(), 100);
    dispatch_event({EVENT_CONTROL, source_of(pick_button), DETAIL_CLICKED});
    EXPECT_GE(pass_wait_ms(), 1);
    EXPECT_LE(pass_wait_ms(), 17);
}

}  // namespace
