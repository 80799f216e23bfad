// Qt's side of the event queue: the controls' signals, the focus changes,
// the close request and the S key become queued events, and the wait lets Qt
// deliver what the window system has sent.
#include <algorithm>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>

#include "ui/events.h"
#include "ui/qt/qt_controls.h"
#include "ui/toolkit.h"

namespace {

// Set when the window system delivers something: input, or a change to a
// window. Qt's own timers and socket wake-ups do not count.
bool input_seen = false;
std::unique_ptr<QTimer> wait_timer;
// The watched descriptor, and whether what it brought ended the wait.
std::unique_ptr<QSocketNotifier> descriptor_notifier;
bool descriptor_woke = false;

bool is_text_field(const QObject* object) {
    const Control control = control_of(object);
    return object && (control == red_field || control == green_field || control == blue_field ||
                      control == hex_field);
}

bool is_stop_key(const QKeyEvent* key) {
    constexpr auto held = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    // While a menu is open the key belongs to the menu, and a modal dialog
    // makes itself the active window.
    return key->key() == Qt::Key_S && (key->modifiers() & held) == 0 && main_window &&
           QApplication::activeWindow() == widget_of(main_window) &&
           !QApplication::activePopupWidget() && !QApplication::activeModalWidget();
}

// Turns the window system's notifications that Qt does not offer as signals
// (focus changes, the close request, the S key) into queued events.
class InputWatcher : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The loupe's moves come back from the window system as events of
        // its own window; were they input, each would start the next pass at
        // once, which moves the loupe again, and picking would spin while the
        // pointer moves.
        if (event->spontaneous() && !is_loupe(watched)) input_seen = true;
        switch (event->type()) {
            case QEvent::FocusIn:
                if (is_text_field(watched)) {
                    raise_event(EVENT_CONTROL, source_of(control_of(watched)), DETAIL_FOCUS_GAINED);
                }
                break;
            case QEvent::FocusOut:
                if (is_text_field(watched)) {
                    raise_event(EVENT_CONTROL, source_of(control_of(watched)), DETAIL_FOCUS_LOST);
                }
                break;
            case QEvent::Close:
                if (control_of(watched) == main_window) {
                    // The window stays until the pass that hands out the
                    // request has finished; shutdown destroys it.
                    event->ignore();
                    raise_event(EVENT_CLOSE, source_of(main_window), DETAIL_NONE);
                    return true;
                }
                break;
            case QEvent::KeyPress:
                if (stop_key_bound && is_stop_key(static_cast<QKeyEvent*>(event))) {
                    raise_event(EVENT_MENU, MENU_STOP_PICKING, DETAIL_NONE);
                    return true;
                }
                break;
            default:
                break;
        }
        return false;
    }

    bool stop_key_bound = false;
};

InputWatcher* watcher = nullptr;

InputWatcher* input_watcher() {
    if (!watcher) watcher = new InputWatcher;
    return watcher;
}

void raise_for(QObject* control, EventDetail detail) {
    raise_event(EVENT_CONTROL, source_of(control_of(control)), detail);
}

}  // namespace

void wait_for_input(int timeout_ms) {
    // Without a timer of its own, a waiting processEvents may sleep for
    // seconds; the precise timer both bounds the wait and wakes it. One
    // timer serves every pass.
    if (!wait_timer) {
        wait_timer = std::make_unique<QTimer>();
        wait_timer->setSingleShot(true);
        wait_timer->setTimerType(Qt::PreciseTimer);
    }
    wait_timer->start(std::max(timeout_ms, 0));
    // Wake-ups that bring no input (a cursor blink, a reply on the X
    // socket) go back to waiting rather than making a pass of their own.
    input_seen = false;
    descriptor_woke = false;
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    } while (wait_timer->isActive() && !input_seen && !descriptor_woke && !events_queued());
    wait_timer->stop();
}

void end_wait_for_input() {
    input_seen = true;
}

void watch_descriptor(int fd, bool (*on_readable)(void*), void* data) {
    descriptor_notifier.reset();
    if (fd < 0) return;
    descriptor_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(descriptor_notifier.get(), &QSocketNotifier::activated, [on_readable, data] {
        if (on_readable(data)) descriptor_woke = true;
    });
}

void watch_controls() {
    for (Control control : {red_slider, green_slider, blue_slider}) {
        QSlider* slider = slider_of(control);
        QObject::connect(slider, &QSlider::valueChanged,
                         [slider] { raise_for(slider, DETAIL_SCROLLED); });
    }
    for (Control control : {red_field, green_field, blue_field, hex_field}) {
        QLineEdit* field = field_of(control);
        QObject::connect(field, &QLineEdit::textChanged,
                         [field] { raise_for(field, DETAIL_TEXT_CHANGED); });
        field->installEventFilter(input_watcher());
    }
    for (Control control : {palette_button, pick_button}) {
        auto* button = static_cast<QPushButton*>(widget_of(control));
        QObject::connect(button, &QPushButton::clicked,
                         [button] { raise_for(button, DETAIL_CLICKED); });
    }
    widget_of(main_window)->installEventFilter(input_watcher());
    qApp->installEventFilter(input_watcher());
}

void bind_stop_key() {
    input_watcher()->stop_key_bound = true;
}

void unbind_stop_key() {
    if (watcher) watcher->stop_key_bound = false;
}
