// A pick's input on X11: the pointer and the keyboard grabbed on the root
// window over Qt's own X connection, so that the click reaches no window
// beneath and the keys come here whatever window has the focus. The X
// server drops both grabs when the program ends, however it ends.
#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include "ui/pick_input.h"
#include "ui/qt/qt_controls.h"

namespace {

xcb_connection_t* connection = nullptr;
xcb_window_t root = XCB_WINDOW_NONE;
xcb_cursor_t crosshair = XCB_CURSOR_NONE;
xcb_key_symbols_t* symbols = nullptr;
PickAnswer answer = PICK_PENDING;

// The arrow keys move the pointer by one physical pixel, ten with Shift: X
// coordinates are physical pixels at every scale.
void move_pointer(int dx, int dy, bool far) {
    const int step = far ? 10 : 1;
    xcb_warp_pointer(connection, XCB_WINDOW_NONE, XCB_WINDOW_NONE, 0, 0, 0, 0,
                     static_cast<std::int16_t>(dx * step), static_cast<std::int16_t>(dy * step));
    xcb_flush(connection);
}

void on_key(const xcb_key_press_event_t& key) {
    const xcb_keysym_t symbol = xcb_key_symbols_get_keysym(symbols, key.detail, 0);
    const bool far = key.state & XCB_MOD_MASK_SHIFT;
    switch (symbol) {
        case XK_Return:
        case XK_KP_Enter:
        case XK_space:
            answer = PICK_TAKE;
            break;
        case XK_Escape:
            answer = PICK_CANCEL;
            break;
        case XK_Left:
        case XK_KP_Left:
            move_pointer(-1, 0, far);
            break;
        case XK_Right:
        case XK_KP_Right:
            move_pointer(1, 0, far);
            break;
        case XK_Up:
        case XK_KP_Up:
            move_pointer(0, -1, far);
            break;
        case XK_Down:
        case XK_KP_Down:
            move_pointer(0, 1, far);
            break;
        default:
            return;
    }
    end_wait_for_input();
}

void on_button(const xcb_button_press_event_t& button) {
    // Buttons 4 to 7 are the wheel's steps, and the middle button does
    // nothing here.
    if (button.detail == XCB_BUTTON_INDEX_1) answer = PICK_TAKE;
    if (button.detail == XCB_BUTTON_INDEX_3) answer = PICK_CANCEL;
    end_wait_for_input();
}

// The grabbed input comes on Qt's connection for the root window, which Qt
// does not know and would drop.
class GrabbedInput : public QAbstractNativeEventFilter {
  public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7F) {
            case XCB_KEY_PRESS:
                on_key(*reinterpret_cast<const xcb_key_press_event_t*>(event));
                return true;
            case XCB_BUTTON_PRESS:
                on_button(*reinterpret_cast<const xcb_button_press_event_t*>(event));
                return true;
            case XCB_KEY_RELEASE:
            case XCB_BUTTON_RELEASE:
                return true;
            default:
                return false;
        }
    }
};

GrabbedInput* filter = nullptr;

xcb_cursor_t crosshair_cursor() {
    // The crosshair of the X server's own cursor font.
    constexpr std::uint16_t glyph = 34;  // XC_crosshair
    const xcb_font_t font = xcb_generate_id(connection);
    xcb_open_font(connection, font, 6, "cursor");
    const xcb_cursor_t cursor = xcb_generate_id(connection);
    xcb_create_glyph_cursor(connection, cursor, font, font, glyph, glyph + 1, 0, 0, 0, 0xFFFF,
                            0xFFFF, 0xFFFF);
    xcb_close_font(connection, font);
    return cursor;
}

// Another program's grab (a menu open, a drag, another picker) lasts a
// moment; one that lasts longer is the user's to end.
template <typename Grab>
bool grab_within_a_second(Grab grab) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (;;) {
        if (grab()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool grab_pointer() {
    constexpr std::uint16_t events = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE;
    xcb_grab_pointer_reply_t* reply = xcb_grab_pointer_reply(
        connection,
        xcb_grab_pointer(connection, 0, root, events, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                         XCB_WINDOW_NONE, crosshair, XCB_CURRENT_TIME),
        nullptr);
    const bool grabbed = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    return grabbed;
}

bool grab_keyboard() {
    xcb_grab_keyboard_reply_t* reply =
        xcb_grab_keyboard_reply(connection,
                                xcb_grab_keyboard(connection, 0, root, XCB_CURRENT_TIME,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                nullptr);
    const bool grabbed = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    return grabbed;
}

}  // namespace

PickInputStart begin_pick_input(std::string& why) {
    answer = PICK_PENDING;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || QGuiApplication::platformName() != QLatin1String("xcb")) {
        return PICK_INPUT_ELSEWHERE;
    }
    connection = x11->connection();
    root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    crosshair = crosshair_cursor();
    symbols = xcb_key_symbols_alloc(connection);
    filter = new GrabbedInput;
    qGuiApp->installNativeEventFilter(filter);
    if (!grab_within_a_second(grab_pointer)) {
        why = "another program holds the pointer (an open menu or another picker?)";
        end_pick_input();
        return PICK_INPUT_REFUSED;
    }
    if (!grab_within_a_second(grab_keyboard)) {
        why = "another program holds the keyboard (an open menu or another picker?)";
        end_pick_input();
        return PICK_INPUT_REFUSED;
    }
    return PICK_INPUT_TAKEN;
}

PickAnswer pick_answer() {
    return answer;
}

void end_pick_input() {
    if (!connection) return;
    qGuiApp->removeNativeEventFilter(filter);
    delete filter;
    filter = nullptr;
    xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
    xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
    if (crosshair != XCB_CURSOR_NONE) xcb_free_cursor(connection, crosshair);
    crosshair = XCB_CURSOR_NONE;
    if (symbols) xcb_key_symbols_free(symbols);
    symbols = nullptr;
    xcb_flush(connection);
    connection = nullptr;
}
