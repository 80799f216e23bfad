/*
 * Checks the Qt main window against its fixed layout. It covers window size and flags, the menu
 * bar and its items, each control's geometry, text and parent, widget settings, fonts and colors,
 * the start state, tab order, and how channel fields filter typed and pasted text. All controls
 * share one parent widget, reached through area(). Their geometries are therefore in that widget's
 * coordinates, which start just below the menu bar.
 */
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "support/app_fixture.h"
#include "ui/control_ops.h"
#include "ui/controls.h"
#include "ui/qt/preview_canvas.h"
#include "ui/qt/qt_controls.h"

namespace {

using MainWindow = AppTest;

// Every control is a direct child of one inner widget, found here as the red slider's parent.
QWidget* area() {
    return slider_of(red_slider)->parentWidget();
}

// Equal minimum and maximum sizes make the window's inner size fixed at 575 by 170.
TEST_F(MainWindow, HasAFixedInnerSizeAndNoMaximizeBox) {
    EXPECT_EQ(widget_of(main_window)->size(), QSize(575, 170));
    EXPECT_EQ(widget_of(main_window)->minimumSize(), QSize(575, 170));
    EXPECT_EQ(widget_of(main_window)->maximumSize(), QSize(575, 170));
    const Qt::WindowFlags flags = widget_of(main_window)->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
}

TEST_F(MainWindow, MenuBarTakesItsHeightFromTheInnerArea) {
    const auto* bar = widget_of(main_window)->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->geometry().top(), 0);
    // The inner area starts right under the menu bar and fills the rest of the window: 170 minus
    // the bar's height.
    EXPECT_EQ(area()->mapTo(widget_of(main_window), QPoint(0, 0)), QPoint(0, bar->height()));
    EXPECT_EQ(area()->width(), 575);
    EXPECT_EQ(area()->height(), 170 - bar->height());
    // The lowest control edge, the bottom of the frames, stays inside.
    EXPECT_LE(bar->height() + 140, 170);
}

// Two top-level menus hold three items in all: Exit under Menu, and Help and Stop picking under
// Help. None has a shortcut, a check state, or is a separator.
TEST_F(MainWindow, MenuBarHoldsThreePlainItems) {
    const auto* bar = widget_of(main_window)->findChild<QMenuBar*>();
    const QList<QAction*> menus = bar->actions();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->text(), "Menu");
    EXPECT_EQ(menus[1]->text(), "Help");
    const QList<QAction*> first = menus[0]->menu()->actions();
    const QList<QAction*> second = menus[1]->menu()->actions();
    ASSERT_EQ(first.size(), 1);
    ASSERT_EQ(second.size(), 2);
    EXPECT_EQ(first[0]->text(), "Exit");
    EXPECT_EQ(second[0]->text(), "Help");
    EXPECT_EQ(second[1]->text(), "Stop picking");
    for (QAction* item : {first[0], second[0], second[1]}) {
        EXPECT_TRUE(item->shortcut().isEmpty());
        EXPECT_FALSE(item->isCheckable());
        EXPECT_FALSE(item->isSeparator());
    }
}

struct ControlCase {
    const char* name;
    Control control;
    QRect geometry;
    const char* text;
};

// Returns the visible text of labels, buttons, fields and frame titles. Any other widget, such as
// a slider or the preview, gives an empty string, which is why their cases expect "".
QString text_of_control(QWidget* control) {
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
    if (auto* button = qobject_cast<QPushButton*>(control)) return button->text();
    if (auto* field = qobject_cast<QLineEdit*>(control)) return field->text();
    if (auto* frame = qobject_cast<QGroupBox*>(control)) return frame->title();
    return QString();
}

// Geometries are x, y, width, height inside area(). Each frame's rectangle encloses the controls
// listed after it, for example the convert frame spans 5 to 415 across.
TEST_F(MainWindow, EveryControlStandsWhereItBelongs) {
    const ControlCase cases[] = {
        {"preview", preview_canvas, {20, 25, 140, 105}, ""},
        {"red slider", red_slider, {230, 25, 175, 20}, ""},
        {"green slider", green_slider, {230, 50, 175, 20}, ""},
        {"blue slider", blue_slider, {230, 75, 175, 20}, ""},
        {"red field", red_field, {190, 25, 35, 20}, "0"},
        {"green field", green_field, {190, 50, 35, 20}, "0"},
        {"blue field", blue_field, {190, 75, 35, 20}, "0"},
        {"hex field", hex_field, {200, 105, 80, 20}, ""},
        {"palette", palette_button, {295, 105, 110, 25}, "Color Palet"},
        {"hex label", hex_label, {165, 107, 30, 20}, "HEX:"},
        {"red label", red_label, {165, 25, 20, 20}, "R:"},
        {"green label", green_label, {165, 50, 20, 20}, "G:"},
        {"blue label", blue_label, {165, 75, 20, 20}, "B:"},
        {"convert frame", convert_frame, {5, 5, 410, 135}, "RGB to HEX and back"},
        {"pick frame", pick_frame, {420, 5, 145, 135}, "Pick color from desktop"},
        {"pick button", pick_button, {430, 25, 125, 25}, "Start Picking"},
        {"stop hint", stop_hint_label, {430, 55, 120, 20}, "Press S key to stop"},
        {"hover hint",
         hover_hint_label,
         {430, 80, 125, 45},
         "When picking, only hover, dont click anywhere"},
    };
    for (const ControlCase& c : cases) {
        QWidget* control = widget_of(c.control);
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(control->parentWidget(), area()) << c.name;
        EXPECT_EQ(control->geometry(), c.geometry) << c.name;
        EXPECT_EQ(text_of_control(control), QString::fromUtf8(c.text)) << c.name;
        EXPECT_TRUE(control->isVisible()) << c.name;
    }
}

// A maxLength of the int maximum leaves the fields without a length limit. The hex field has no
// validator, so its text is never filtered while typed.
TEST_F(MainWindow, SlidersAndFieldsAreSetUpAsSpecified) {
    for (Control control : {red_slider, green_slider, blue_slider}) {
        QSlider* slider = slider_of(control);
        EXPECT_EQ(slider->orientation(), Qt::Horizontal);
        EXPECT_EQ(slider->minimum(), 0);
        EXPECT_EQ(slider->maximum(), 255);
        EXPECT_EQ(slider->tickPosition(), QSlider::TicksBelow);
        EXPECT_EQ(slider->tickInterval(), 1);
        EXPECT_EQ(slider->value(), 0);
    }
    for (Control control : {red_field, green_field, blue_field, hex_field}) {
        QLineEdit* field = field_of(control);
        EXPECT_TRUE(field->hasFrame());
        EXPECT_EQ(field->maxLength(), std::numeric_limits<int>::max());
    }
    EXPECT_EQ(field_of(hex_field)->validator(), nullptr);
    EXPECT_EQ(widget_of(preview_canvas)->focusPolicy(), Qt::NoFocus);
    // Labels, frames and the preview take no focus, so Tab passes over them.
    for (Control quiet : {hex_label, red_label, convert_frame, pick_frame, hover_hint_label}) {
        EXPECT_EQ(widget_of(quiet)->focusPolicy(), Qt::NoFocus);
    }
}

// Pixel heights are checked only at 96 logical DPI, so the ASSERT stops the test on any other
// screen setting.
TEST_F(MainWindow, FontsHaveTheirPixelHeightsAt96Dpi) {
    ASSERT_EQ(QGuiApplication::primaryScreen()->logicalDotsPerInchY(), 96);
    EXPECT_EQ(widget_of(palette_button)->font().pixelSize(), 12);
    EXPECT_EQ(QFontInfo(widget_of(palette_button)->font()).family(), "Liberation Sans");
    EXPECT_EQ(widget_of(palette_button)->font().weight(), QFont::Normal);
    for (Control control : {red_label, green_label, blue_label}) {
        QLabel* label = label_of(control);
        EXPECT_EQ(label->font().pixelSize(), 13);
        EXPECT_EQ(QFontInfo(label->font()).family(), "Liberation Sans");
        EXPECT_TRUE(QFontInfo(label->font()).bold());
    }
    // Everything else keeps the default GUI font.
    EXPECT_EQ(widget_of(pick_button)->font(), QApplication::font(widget_of(pick_button)));
    EXPECT_EQ(label_of(hex_label)->font(), QApplication::font(widget_of(hex_label)));
}

// Text is near-white on all three channel labels. The background is checked from a grabbed image
// rather than the palette, so the auto-filled colour must really be painted.
TEST_F(MainWindow, LabelsArePaintedInTheirColors) {
    const struct {
        QLabel* label;
        QColor background;
    } channels[] = {{label_of(red_label), QColor(255, 0, 0)},
                    {label_of(green_label), QColor(0, 128, 0)},
                    {label_of(blue_label), QColor(0, 0, 255)}};
    for (const auto& c : channels) {
        EXPECT_EQ(c.label->palette().color(QPalette::WindowText), QColor(253, 253, 253));
        EXPECT_TRUE(c.label->autoFillBackground());
        // A corner of the label, away from its letter, shows the background.
        const QImage shown = c.label->grab().toImage();
        // The bottom-right pixel lies away from the letter, so it shows only the background.
        EXPECT_EQ(shown.pixelColor(shown.width() - 1, shown.height() - 1), c.background);
    }
    EXPECT_EQ(label_of(hover_hint_label)->palette().color(QPalette::WindowText), QColor(128, 0, 0));
    EXPECT_FALSE(label_of(hover_hint_label)->autoFillBackground());
    EXPECT_TRUE(label_of(hover_hint_label)->wordWrap());
}

TEST_F(MainWindow, StartsInItsStartState) {
    EXPECT_EQ(widget_of(main_window)->windowTitle(), "Tintora - V1.1 - https://tintora.example");
    EXPECT_EQ(field_of(red_field)->text(), "0");
    EXPECT_EQ(field_of(green_field)->text(), "0");
    EXPECT_EQ(field_of(blue_field)->text(), "0");
    EXPECT_EQ(field_of(hex_field)->text(), "");
    EXPECT_TRUE(swatch_is(Rgb{0, 0, 0}));
    // At start nothing inside the window may hold focus; the window itself may.
    QWidget* focused = QApplication::focusWidget();
    EXPECT_TRUE(focused == nullptr || focused == widget_of(main_window));
}

TEST_F(MainWindow, TabVisitsTheControlsInCreationOrder) {
    std::vector<QWidget*> order;
    for (Control control : {red_slider, green_slider, blue_slider, red_field, green_field,
                            blue_field, hex_field, palette_button, pick_button}) {
        order.push_back(widget_of(control));
    }
    QApplication::setActiveWindow(widget_of(main_window));
    // The loop runs one more time than there are controls, so the last Tab must wrap from
    // pick_button back to order[0].
    for (std::size_t lap = 0; lap < order.size() + 1; ++lap) {
        QTest::keyClick(
            QApplication::focusWidget() ? QApplication::focusWidget() : widget_of(main_window),
            Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order[lap % order.size()]) << "Tab " << lap + 1;
    }
    // Back from red_slider to pick_button, then down the list.
    for (std::size_t lap = 0; lap < order.size(); ++lap) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        // Starting on red_slider after the wrap, lap 0 gives (18 - 1 - 0) % 9 = 8, pick_button.
        // Lap 8 gives 9 % 9 = 0, red_slider again.
        EXPECT_EQ(QApplication::focusWidget(), order[(2 * order.size() - 1 - lap) % order.size()])
            << "Shift+Tab " << lap + 1;
    }
}

TEST_F(MainWindow, ShiftTabWithNoFocusGoesToPickButton) {
    QApplication::setActiveWindow(widget_of(main_window));
    QTest::keyClick(widget_of(main_window), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), widget_of(pick_button));
}

// childAt returns the topmost child at a point. Finding the control rather than its frame at the
// control's centre shows the frames are stacked below.
TEST_F(MainWindow, FramesLieBeneathTheControlsTheyEnclose) {
    for (Control handle :
         {red_slider, red_field, hex_field, palette_button, pick_button, red_label}) {
        QWidget* control = widget_of(handle);
        const QPoint centre = control->geometry().center();
        EXPECT_EQ(area()->childAt(centre), control) << control->metaObject()->className();
    }
}

TEST_F(MainWindow, ChannelFieldsTakeOnlyDigitsFromTheKeyboard) {
    field_of(red_field)->setFocus();
    field_of(red_field)->clear();
    // Only the digits of "1a2-3 ." are kept in the channel field, while the hex field takes every
    // character typed.
    QTest::keyClicks(widget_of(red_field), "1a2-3 .");
    EXPECT_EQ(field_of(red_field)->text(), "123");
    field_of(hex_field)->setFocus();
    QTest::keyClicks(widget_of(hex_field), "#aZ 9");
    EXPECT_EQ(field_of(hex_field)->text(), "#aZ 9");
}

// The clipboard text is inserted at cursor position 1 of "12". Surrounding whitespace is dropped,
// so " 42\n" still gives "1422", and leading zeros survive, as in "100072". Inner spaces, letters,
// a minus sign, a digit from another script, or only whitespace make the field keep "12"
// unchanged.
TEST_F(MainWindow, ChannelFieldPasteIsTakenWholeOrRefused) {
    const struct {
        const char* clipboard;
        const char* result;
    } cases[] = {
        {"42", "1422"}, {" 42\n", "1422"}, {"4 2", "12"},  {"12a3", "12"},
        {"-5", "12"},   {"٣", "12"},       {"\t\n", "12"}, {"0007", "100072"},
    };
    for (const auto& c : cases) {
        field_of(red_field)->setFocus();
        set_control_text(red_field, U"12");
        field_of(red_field)->setCursorPosition(1);
        QApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
        field_of(red_field)->paste();
        EXPECT_EQ(field_of(red_field)->text(), c.result) << c.clipboard;
    }
}

}  // namespace
