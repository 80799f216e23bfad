// Choosing the screen reader. An X11 session is read from the X server; in a
// Wayland session the X server, if any, is XWayland, whose root window holds
// nothing of native windows, so the screen is read through the compositor:
// live where it offers screen copies and overlays (wlroots), otherwise by
// asking the desktop's own picker through the portal. TINTORA_PICKER forces
// one reader, for tests and bug reports.
#include <cstdlib>
#include <string_view>
#include <vector>

#include "picking/screen_backend.h"

struct ScreenDc {
    const ScreenBackend* backend;
    void* state;
};

namespace {

#ifdef TINTORA_HAVE_XCB
constexpr bool x11_built_in = true;
#else
constexpr bool x11_built_in = false;
#endif

std::vector<const ScreenBackend*> candidates() {
    std::vector<const ScreenBackend*> all = {
#ifdef TINTORA_HAVE_XCB
        &xcb_screen_backend,
#endif
#ifdef TINTORA_HAVE_WAYLAND
        &wlroots_screen_backend,
#endif
#ifdef TINTORA_HAVE_PORTAL
        &portal_screen_backend,
#endif
        &qt_screen_backend,
    };
    const char* forced = std::getenv("TINTORA_PICKER");
    if (forced && *forced) {
        std::erase_if(all, [&](const ScreenBackend* backend) {
            return backend->name != std::string_view(forced);
        });
        return all;
    }
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool wayland_session = wayland && *wayland;
    std::erase_if(all, [&](const ScreenBackend* backend) {
        const std::string_view name = backend->name;
        if (wayland_session) return name == "xcb" || name == "qt";
        // Qt's grabbing serves only where the X server cannot be read
        // directly; where it can but fails, so would Qt.
        if (name == "qt") return x11_built_in;
        return name == "wlroots" || name == "portal";
    });
    return all;
}

}  // namespace

ScreenDc* screen_open() {
    for (const ScreenBackend* backend : candidates()) {
        if (void* state = backend->open()) return new ScreenDc{backend, state};
    }
    return nullptr;
}

void screen_close(ScreenDc* screen) {
    if (!screen) return;
    screen->backend->close(screen->state);
    delete screen;
}

const char* screen_reader(const ScreenDc* screen) {
    return screen ? screen->backend->name : "";
}

std::optional<ScreenPoint> screen_cursor(ScreenDc* screen) {
    if (!screen) return std::nullopt;
    return screen->backend->cursor(screen->state);
}

std::optional<std::uint32_t> screen_pixel(ScreenDc* screen, int x, int y) {
    if (!screen) return std::nullopt;
    return screen->backend->pixel(screen->state, x, y);
}

void screen_begin_picking(ScreenDc* screen) {
    if (screen && screen->backend->begin_picking) screen->backend->begin_picking(screen->state);
}

void screen_end_picking(ScreenDc* screen) {
    if (screen && screen->backend->end_picking) screen->backend->end_picking(screen->state);
}

ScreenRequest screen_request(ScreenDc* screen) {
    if (!screen || !screen->backend->request) return SCREEN_GO_ON;
    return screen->backend->request(screen->state);
}
