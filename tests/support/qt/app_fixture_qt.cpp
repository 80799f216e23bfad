// The test fixture's toolkit side for Qt: real widgets, input posted to them
// as the window system would deliver it.
#include <QApplication>
#include <QColorDialog>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>

#include "app/application.h"
#include "color/color_state.h"
#include "picking/picking.h"
#include "support/app_fixture.h"
#include "ui/control_ops.h"
#include "ui/events.h"
#include "ui/qt/preview_canvas.h"
#include "ui/qt/qt_controls.h"

namespace {

// Both events are posted, not sent, so they arrive in order when the event loop next runs.
void post_key(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, modifiers, text));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, modifiers, text));
}

// Fills the style option the way the slider paints itself, so the handle rectangle matches what is
// drawn; the centre is in the slider's own coordinates.
QPoint thumb_centre(QSlider* slider) {
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.tickPosition = slider->tickPosition();
    return slider->style()
        ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
        .center();
}

// Shared by press and drag: a drag is measured from the last press, so press_slider_thumb must
// come first.
QPoint thumb_pressed_at;

// Red sits in bits 0-7: 0x3366FF gives red 0xFF, green 0x66, blue 0x33.
QColor qcolor(std::int64_t packed) {
    return QColor(static_cast<int>(packed & 0xFF), static_cast<int>((packed >> 8) & 0xFF),
                  static_cast<int>((packed >> 16) & 0xFF));
}

std::int64_t packed(const QColor& color) {
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

}  // namespace

void AppTest::SetUp() {
    start_application();
    // Made active so keyboard focus and modal parenting work as on a real desktop.
    QApplication::setActiveWindow(widget_of(main_window));
    run_passes_until_idle();
}

void AppTest::TearDown() {
    release_application();
}

void give_focus(Control control) {
    widget_of(control)->setFocus(Qt::MouseFocusReason);
}

void post_text(Control field, const std::string& text) {
    for (QChar c : QString::fromStdString(text)) {
        // Letters map by their upper case, so 'b' sends Qt::Key_B with text "b"; other characters
        // use their code point, which for ASCII matches Qt's key codes, e.g. '1' is Qt::Key_1.
        const int key = c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - u'A') : c.unicode();
        post_key(widget_of(field), key, Qt::NoModifier, QString(c));
    }
}

void post_delete_all(Control field) {
    // Selecting first lets one Delete key, handled by the field itself, clear the text.
    field_of(field)->selectAll();
    post_key(widget_of(field), Qt::Key_Delete, Qt::NoModifier, QString());
}

void put_cursor_at_end(Control field) {
    field_of(field)->end(false);
}

void move_slider_as_user(Control slider, int position) {
    // Sets the value directly, with no mouse events.
    slider_of(slider)->setValue(position);
}

void press_slider_thumb(Control control) {
    QSlider* slider = slider_of(control);
    thumb_pressed_at = thumb_centre(slider);
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, thumb_pressed_at);
}

void drag_slider_thumb(Control control, int dx) {
    QTest::mouseMove(slider_of(control), thumb_pressed_at + QPoint(dx, 0));
}

void release_slider_thumb(Control control) {
    QSlider* slider = slider_of(control);
    // Releases wherever the global cursor now is, mapped into the slider's coordinates.
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier,
                        slider->mapFromGlobal(QCursor::pos()));
}

void request_close() {
    widget_of(main_window)->close();
}

bool window_visible() {
    return widget_of(main_window)->isVisible();
}

Rgb swatch_pixel(int x, int y) {
    // Renders the canvas into an image and reads widget-local coordinates.
    const QColor c = widget_of(preview_canvas)->grab().toImage().pixelColor(x, y);
    return {c.red(), c.green(), c.blue()};
}

bool swatch_is(Rgb color) {
    // Every pixel must match; an empty grab counts as a match.
    const QImage shown = widget_of(preview_canvas)->grab().toImage();
    const QColor wanted(color.red, color.green, color.blue);
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (shown.pixelColor(x, y) != wanted) return false;
        }
    }
    return true;
}

void answer_next_modal(Modal& seen, bool confirm, std::optional<std::int64_t> choose,
                       std::function<void()> inside) {
    // The modal's own event loop blocks the caller, so a 5 ms timer running inside that loop finds
    // and answers it. `seen` is captured by reference and must outlive the modal.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, &seen, confirm, choose, inside] {
        QWidget* modal = QApplication::activeModalWidget();
        // Not shown yet: keep polling.
        if (!modal || !modal->isVisible()) return;
        // Stopped and deleted on first sight, so only one modal is answered.
        poll->stop();
        poll->deleteLater();
        seen.title = modal->windowTitle().toStdString();
        seen.owned_by_main_window = modal->parentWidget() == widget_of(main_window);
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen.message_box = true;
            seen.text = box->text().toStdString();
            seen.buttons = static_cast<int>(box->buttons().size());
            seen.icon = box->icon() != QMessageBox::NoIcon;
        }
        if (auto* dialog = qobject_cast<QColorDialog*>(modal)) {
            seen.color_dialog = true;
            seen.color = packed(dialog->currentColor());
            for (int i = 0; i < 16; ++i)
                seen.custom[static_cast<std::size_t>(i)] = packed(QColorDialog::customColor(i));
            // Set before accepting, so the chosen colour is what the dialog reports.
            if (choose) dialog->setCurrentColor(qcolor(*choose));
        }
        // Runs while the modal is still open.
        if (inside) inside();
        auto* dialog = static_cast<QDialog*>(modal);
        // Accepting or rejecting closes the modal and ends its event loop.
        if (confirm) {
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
    poll->start();
}
