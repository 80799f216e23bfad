// One way of reading the screen, as a table of plain functions over the
// reader's own state. screen.cpp picks one when the screen is opened.
#pragma once

#include "picking/screen.h"

struct ScreenBackend {
    const char* name;
    void* (*open)();  // null when this reader cannot serve the session
    void (*close)(void* state);
    std::optional<ScreenPoint> (*cursor)(void* state);
    std::optional<std::uint32_t> (*pixel)(void* state, int x, int y);
    // Optional; readers that only answer questions leave them null.
    void (*begin_picking)(void* state);
    void (*end_picking)(void* state);
    ScreenRequest (*request)(void* state);
};

extern const ScreenBackend qt_screen_backend;
#ifdef TINTORA_HAVE_XCB
extern const ScreenBackend xcb_screen_backend;
#endif
#ifdef TINTORA_HAVE_WAYLAND
extern const ScreenBackend wlroots_screen_backend;
#endif
#ifdef TINTORA_HAVE_PORTAL
extern const ScreenBackend portal_screen_backend;
#endif
