#include "ui/events.h"

#include <algorithm>
#include <deque>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include "ui/controls.h"

namespace {

std::deque<Event> queue;
int program_writes = 0;
// Set when the window system delivers something: input, or a change to a
// window. Qt's own timers and socket wake-ups do not count.
bool input_seen = false;
std::unique_ptr<QTimer> wait_timer;

// Turns the window system's notifications that Qt does not offer as signals
// (focus changes, the close request, the S key) into queued events.
class InputWatcher : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->spontaneous()) input_seen = true;
        switch (event->type()) {
            case QEvent::FocusIn:
                if (is_text_field(watched)) {
                    raise_event(EVENT_CONTROL, source_of(watched), DETAIL_FOCUS_GAINED);
                }
                break;
            case QEvent::FocusOut:
                if (is_text_field(watched)) {
                    raise_event(EVENT_CONTROL, source_of(watched), DETAIL_FOCUS_LOST);
                }
                break;
            case QEvent::Close:
                if (watched == main_window) {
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

  private:
    static bool is_text_field(const QObject* object) {
        return object && (object == red_field || object == green_field || object == blue_field ||
                          object == hex_field);
    }

    static bool is_stop_key(const QKeyEvent* key) {
        constexpr auto held = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
        // While a menu is open the key belongs to the menu, and a modal
        // dialog makes itself the active window.
        return key->key() == Qt::Key_S && (key->modifiers() & held) == 0 && main_window &&
               QApplication::activeWindow() == main_window && !QApplication::activePopupWidget() &&
               !QApplication::activeModalWidget();
    }
};

InputWatcher* watcher = nullptr;

InputWatcher* input_watcher() {
    if (!watcher) watcher = new InputWatcher;
    return watcher;
}

}  // namespace

EventSource source_of(const QObject* object) {
    return reinterpret_cast<EventSource>(object);
}

void raise_event(EventKind kind, EventSource source, EventDetail detail) {
    if (program_writes > 0) return;
    const Event event{kind, source, detail};
    if (!queue.empty() && queue.back() == event) return;
    queue.push_back(event);
}

Event wait_event(int timeout_ms) {
    if (!queue.empty()) {
        const Event event = queue.front();
        queue.pop_front();
        return event;
    }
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
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    } while (wait_timer->isActive() && !input_seen && queue.empty());
    wait_timer->stop();
    return Event{};
}

void clear_events() {
    queue.clear();
}

ProgramWrite::ProgramWrite() {
    ++program_writes;
}
ProgramWrite::~ProgramWrite() {
    --program_writes;
}

void watch_controls() {
    for (QSlider* slider : {red_slider, green_slider, blue_slider}) {
        QObject::connect(slider, &QSlider::valueChanged, [slider] {
            raise_event(EVENT_CONTROL, source_of(slider), DETAIL_SCROLLED);
        });
    }
    for (QLineEdit* field : {red_field, green_field, blue_field, hex_field}) {
        QObject::connect(field, &QLineEdit::textChanged, [field] {
            raise_event(EVENT_CONTROL, source_of(field), DETAIL_TEXT_CHANGED);
        });
        field->installEventFilter(input_watcher());
    }
    for (QPushButton* button : {palette_button, pick_button}) {
        QObject::connect(button, &QPushButton::clicked, [button] {
            raise_event(EVENT_CONTROL, source_of(button), DETAIL_CLICKED);
        });
    }
    main_window->installEventFilter(input_watcher());
    qApp->installEventFilter(input_watcher());
}

void bind_stop_key() {
    input_watcher()->stop_key_bound = true;
}

void unbind_stop_key() {
    if (watcher) watcher->stop_key_bound = false;
}
