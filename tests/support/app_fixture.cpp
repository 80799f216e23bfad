#include "support/app_fixture.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSlider>
#include <QTimer>
#include <QWidget>

#include "app/application.h"
#include "color/color_state.h"
#include "picking/picking.h"
#include "ui/controls.h"
#include "ui/events.h"
#include "ui/preview_canvas.h"

void PrintTo(const Event& event, std::ostream* out) {
    static const char* const kinds[] = {"NONE", "CONTROL", "MENU", "CLOSE"};
    static const char* const details[] = {"-", "text", "gained", "lost", "scrolled", "clicked"};
    *out << kinds[event.kind] << "(";
    QObject* object = nullptr;
    if (event.kind == EVENT_CONTROL || event.kind == EVENT_CLOSE) {
        object = reinterpret_cast<QObject*>(event.source);
        *out << (object == main_window ? "main_window" : object->metaObject()->className());
        if (auto* widget = qobject_cast<QWidget*>(object)) {
            *out << "@" << widget->x() << "," << widget->y();
        }
    } else {
        *out << event.source;
    }
    *out << ", " << details[event.detail] << ")";
}

void AppTest::SetUp() {
    start_application();
    QApplication::setActiveWindow(main_window);
    run_passes_until_idle();
}

void AppTest::TearDown() {
    release_application();
}

void run_passes(int count) {
    for (int i = 0; i < count; ++i)
        run_pass(1);
}

void run_passes_until_idle(int limit) {
    int quiet = 0;
    for (int i = 0; i < limit && quiet < 2; ++i) {
        quiet = run_pass(1).kind == EVENT_NONE ? quiet + 1 : 0;
    }
}

void post_key(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, modifiers, text));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, modifiers, text));
}

void post_text(QWidget* target, const QString& text) {
    for (QChar c : text) {
        const int key = c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - u'A') : c.unicode();
        post_key(target, key, Qt::NoModifier, QString(c));
    }
}

void type_slowly(QWidget* target, const QString& text) {
    for (QChar c : text) {
        post_text(target, QString(c));
        run_passes_until_idle();
    }
}

QColor swatch_pixel(int x, int y) {
    return preview_canvas->grab().toImage().pixelColor(x, y);
}

bool swatch_is(QColor color) {
    const QImage shown = preview_canvas->grab().toImage();
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (shown.pixelColor(x, y) != color) return false;
        }
    }
    return true;
}

Snapshot snapshot() {
    return Snapshot{red,
                    green,
                    blue,
                    {red_field->text(), green_field->text(), blue_field->text(), hex_field->text()},
                    {red_slider->value(), green_slider->value(), blue_slider->value()},
                    picking_active,
                    swatch_pixel(70, 50)};
}

void when_modal(std::function<void(QWidget*)> action) {
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        action(modal);
    });
    poll->start();
}
