// One way of reading the screen, as a table of plain functions over the
// reader's own state. screen.cpp picks one when the screen is opened, from
// the readers this build has (readers.cpp, written by CMake).
#pragma once

#include "picking/screen.h"
#include "ui/loupe.h"

struct ScreenBackend {
    const char* name;
    // Whether the reader serves Wayland sessions, where the others cannot
    // see native windows, or every other kind.
    bool for_wayland;
    // Whether the reader first asks the user to share the screen (a screen
    // cast): fine once for a session of picking, not for every single pick.
    bool asks_to_share = false;
    void* (*open)();  // null when this reader cannot serve the session
    void (*close)(void* state);
    std::optional<ScreenPoint> (*cursor)(void* state);
    std::optional<std::uint32_t> (*pixel)(void* state, int x, int y);
    // Optional: the pixels around (x, y) in one read, for the loupe.
    bool (*block)(void* state, int x, int y, PixelBlock& block) = nullptr;
    // Optional; readers that only answer questions leave them null.
    void (*begin_picking)(void* state) = nullptr;
    void (*end_picking)(void* state) = nullptr;
    ScreenRequest (*request)(void* state) = nullptr;
    // Optional: the overlay takes a single pick's keys too (screen.h).
    void (*single_pick)(void* state) = nullptr;
    // Optional: a reader told of what can change a sample (screen.h).
    struct Changes {
        bool (*tells)(void* state);
        int (*wait_ms)(void* state, int idle_ms, double frame_ms);
        bool (*changed)(void* state);
        void (*read_later)(void* state);
    } changes = {};
    // Optional: the loupe on the reader's own overlay, where no window of
    // the toolkit's can stand at the pointer (toolkit.h's calls, one by one).
    struct OverlayLoupe {
        bool (*available)(void* state);
        void (*show)(void* state, const PixelBlock& block);
        void (*move)(void* state, ScreenPoint pointer);
        bool (*in_the_way)(void* state, ScreenPoint pointer);
        void (*hide)(void* state);
    } loupe = {};
};

// Each reader's table, defined in its own file; a build has some of them.
extern const ScreenBackend xcb_screen_backend;
extern const ScreenBackend wlroots_screen_backend;
extern const ScreenBackend screencast_screen_backend;
extern const ScreenBackend portal_screen_backend;
extern const ScreenBackend gdi_screen_backend;

// The readers built in, in the order they are tried, ending with null.
extern const ScreenBackend* const built_in_readers[];
