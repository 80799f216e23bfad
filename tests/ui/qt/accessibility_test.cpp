/*
 * Checks what the Qt widgets expose to assistive technology through QAccessible. Each control has
 * a name and role, sliders and fields expose their values, labels and fields point at each other,
 * and the preview swatch describes its color. The Qt widget behind each abstract Control handle
 * comes from widget_of and its typed variants. Values are set through the same toolkit-neutral
 * operations the program uses, then read back through the accessible interfaces.
 */
#include <QAccessible>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "color/channel_handlers.h"
#include "color/color_state.h"
#include "color/preview.h"
#include "picking/picking.h"
#include "support/app_fixture.h"
#include "ui/control_ops.h"
#include "ui/controls.h"
#include "ui/qt/preview_canvas.h"
#include "ui/qt/qt_controls.h"

namespace {

using Accessibility = AppTest;

// The expected names match the visible texts and the channel descriptions, "Color Palet" spelling
// included. The preview canvas reports the generic Client role.
TEST_F(Accessibility, EveryControlHasANameAndARole) {
    const struct {
        Control control;
        const char* name;
        QAccessible::Role role;
    } controls[] = {
        {preview_canvas, "Preview", QAccessible::Client},
        {red_slider, "Red channel", QAccessible::Slider},
        {green_slider, "Green channel", QAccessible::Slider},
        {blue_slider, "Blue channel", QAccessible::Slider},
        {red_field, "Red value", QAccessible::EditableText},
        {green_field, "Green value", QAccessible::EditableText},
        {blue_field, "Blue value", QAccessible::EditableText},
        {hex_field, "Hex color", QAccessible::EditableText},
        {palette_button, "Color Palet", QAccessible::Button},
        {pick_button, "Start Picking", QAccessible::Button},
    };
    for (const auto& c : controls) {
        // A null interface means the widget exposes nothing, so the ASSERT stops this case before
        // the dereference below.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget_of(c.control));
        ASSERT_NE(face, nullptr) << c.name;
        EXPECT_EQ(face->text(QAccessible::Name), c.name);
        EXPECT_EQ(face->role(), c.role) << c.name;
    }
}

// Values are written by program calls rather than user input, so the accessible value must follow
// writes that raise no events.
TEST_F(Accessibility, SlidersAndFieldsExposeTheirValues) {
    set_slider_position(green_slider, 128);
    set_control_text(blue_field, U"77");
    set_control_text(hex_field, U"#0080FF");
    // The slider's value interface must report the full 0 to 255 channel range, not just its
    // current position.
    QAccessibleValueInterface* slider =
        QAccessible::queryAccessibleInterface(widget_of(green_slider))->valueInterface();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->currentValue().toInt(), 128);
    EXPECT_EQ(slider->minimumValue().toInt(), 0);
    EXPECT_EQ(slider->maximumValue().toInt(), 255);
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(widget_of(blue_field))->text(QAccessible::Value),
        "77");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(widget_of(hex_field))->text(QAccessible::Value),
              "#0080FF");
}

TEST_F(Accessibility, EachLabelLabelsTheFieldBesideIt) {
    const std::pair<Control, Control> pairs[] = {
        {red_label, red_field},
        {green_label, green_field},
        {blue_label, blue_field},
        {hex_label, hex_field},
    };
    // The relation is checked from both ends. The field must name its label, and the label must
    // name exactly one field.
    for (const auto& [label, field] : pairs) {
        QAccessibleInterface* labelled = QAccessible::queryAccessibleInterface(widget_of(field));
        const auto relations = labelled->relations(QAccessible::Label);
        ASSERT_EQ(relations.size(), 1) << text_of(field);
        EXPECT_EQ(relations[0].first->object(), widget_of(label));
        // The label says which control it labels, too.
        QAccessibleInterface* labelling = QAccessible::queryAccessibleInterface(widget_of(label));
        const auto labels = labelling->relations(QAccessible::Labelled);
        ASSERT_EQ(labels.size(), 1);
        EXPECT_EQ(labels[0].first->object(), widget_of(field));
    }
    EXPECT_EQ(label_of(red_label)->text(), "R:");
    EXPECT_EQ(label_of(hex_label)->text(), "HEX:");
}

// Reads the swatch's accessible description, which carries the hex form and the three decimal
// channel values.
QString swatch_description() {
    return QAccessible::queryAccessibleInterface(widget_of(preview_canvas))
        ->text(QAccessible::Description);
}

// The 1A2B3C case shows the decimal parts: 0x1A = 26, 0x2B = 43 and 0x3C = 60.
TEST_F(Accessibility, TheSwatchNamesTheColorItShows) {
    EXPECT_EQ(swatch_description(), "#000000, red 0, green 0, blue 0");
    apply_hex_text(U"1A2B3C");
    EXPECT_EQ(swatch_description(), "#1A2B3C, red 26, green 43, blue 60");
    // A sample while picking repaints the swatch as a handler does.
    start_picking();
    // Assigning the channel directly bypasses the text handlers. The description changes only
    // after refresh_preview, just as the swatch does.
    red = 1;
    refresh_preview();
    EXPECT_EQ(swatch_description(), "#012B3C, red 1, green 43, blue 60");
    // Out-of-range channels are named as the swatch shows them.
    red = -1;
    refresh_preview();
    EXPECT_EQ(swatch_description(), "#FFFFFF, red 255, green 255, blue 255");
}

}  // namespace
