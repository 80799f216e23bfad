// Choosing the screen reader. An X11 session is read from the X server; in a
// Wayland session the X server, if any, is XWayland, whose root window holds
// nothing of native windows, so the screen is read through the compositor:
// live where it offers screen copies and overlays (wlroots), otherwise by
// asking the desktop's own picker through the portal. Windows has one
// reader. TINTORA_PICKER forces one reader, for tests and bug reports.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "picking/screen_backend.h"

// Pairs the chosen reader's function table with the state its open returned. Each call below
// passes that state back to the same table.
struct ScreenDc {
    const ScreenBackend* backend;
    void* state;
};

DescriptorWatch screen_descriptor_watch = nullptr;

namespace {

std::vector<const ScreenBackend*> candidates(bool single_pick) {
    std::vector<const ScreenBackend*> all;
    for (const ScreenBackend* const* reader = built_in_readers; *reader; ++reader)
        all.push_back(*reader);
    // A non-empty TINTORA_PICKER keeps only the reader of that name, even one for the other kind
    // of session or one that asks to share during a single pick. A name that matches none leaves
    // the list empty.
    const char* forced = std::getenv("TINTORA_PICKER");
    if (forced && *forced) {
        std::erase_if(all, [&](const ScreenBackend* backend) {
            return backend->name != std::string_view(forced);
        });
        return all;
    }
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool wayland_session = wayland && *wayland;
    // Otherwise WAYLAND_DISPLAY decides which kind of reader is kept, and a single pick also drops
    // readers that ask to share the screen.
    std::erase_if(all, [&](const ScreenBackend* backend) {
        return backend->for_wayland != wayland_session || (single_pick && backend->asks_to_share);
    });
    return all;
}

}  // namespace

std::optional<std::string> screen_reader_refused() {
    const char* forced = std::getenv("TINTORA_PICKER");
    if (!forced || !*forced) return std::nullopt;
    std::string names;
    for (const ScreenBackend* const* reader = built_in_readers; *reader; ++reader) {
        if ((*reader)->name == std::string_view(forced)) return std::nullopt;
        // reader[1] looks one entry ahead, so the table's null end puts " or " before the last
        // name: three readers read "a, b or c".
        if (!names.empty()) names += reader[1] ? ", " : " or ";
        names += (*reader)->name;
    }
    return "TINTORA_PICKER=" + std::string(forced) +
           " names no way of reading the screen; it takes " + names;
}

ScreenDc* screen_open(bool single_pick) {
    for (const ScreenBackend* backend : candidates(single_pick)) {
        void* state = backend->open();
        // A reader that cannot serve the session returns null, and the next candidate in
        // built_in_readers order is tried.
        if (!state) continue;
        // Runs only for a single pick, and only on readers that define single_pick.
        if (single_pick && backend->single_pick) backend->single_pick(state);
        return new ScreenDc{backend, state};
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

std::uint64_t screen_reads = 0;

std::optional<std::uint32_t> screen_pixel(ScreenDc* screen, int x, int y) {
    if (!screen) return std::nullopt;
    // Every read asked of a reader is counted, whether or not it succeeds. A null handle counts
    // nothing.
    ++screen_reads;
    return screen->backend->pixel(screen->state, x, y);
}

bool screen_block(ScreenDc* screen, int x, int y, PixelBlock& block) {
    if (!screen || !screen->backend->block) return false;
    ++screen_reads;
    return screen->backend->block(screen->state, x, y, block);
}

// The loupe calls below check this first, so they do nothing unless the reader has an overlay
// loupe and its available function agrees at that moment.
bool screen_has_loupe(ScreenDc* screen) {
    return screen && screen->backend->loupe.available &&
           screen->backend->loupe.available(screen->state);
}

void screen_show_loupe(ScreenDc* screen, const PixelBlock& block) {
    if (screen_has_loupe(screen)) screen->backend->loupe.show(screen->state, block);
}

void screen_move_loupe(ScreenDc* screen, ScreenPoint pointer) {
    if (screen_has_loupe(screen)) screen->backend->loupe.move(screen->state, pointer);
}

bool screen_loupe_in_the_way(ScreenDc* screen, ScreenPoint pointer) {
    return screen_has_loupe(screen) && screen->backend->loupe.in_the_way(screen->state, pointer);
}

void screen_hide_loupe(ScreenDc* screen) {
    if (screen_has_loupe(screen)) screen->backend->loupe.hide(screen->state);
}

void screen_begin_picking(ScreenDc* screen) {
    if (screen && screen->backend->begin_picking) screen->backend->begin_picking(screen->state);
}

void screen_end_picking(ScreenDc* screen) {
    if (screen && screen->backend->end_picking) screen->backend->end_picking(screen->state);
}

// A reader without changes.tells counts as one that never tells. The next three calls then use the
// idle wait, read on every pass and do nothing.
bool screen_tells_changes(ScreenDc* screen) {
    return screen && screen->backend->changes.tells &&
           screen->backend->changes.tells(screen->state);
}

int screen_wait_ms(ScreenDc* screen, int idle_ms, double frame_ms) {
    return screen_tells_changes(screen)
               ? screen->backend->changes.wait_ms(screen->state, idle_ms, frame_ms)
               : idle_ms;
}

bool screen_changed(ScreenDc* screen) {
    return !screen_tells_changes(screen) || screen->backend->changes.changed(screen->state);
}

void screen_read_later(ScreenDc* screen) {
    if (screen_tells_changes(screen)) screen->backend->changes.read_later(screen->state);
}

// With no handle or no request function, sampling goes on, so such readers never end picking
// themselves.
ScreenRequest screen_request(ScreenDc* screen) {
    if (!screen || !screen->backend->request) return SCREEN_GO_ON;
    return screen->backend->request(screen->state);
}
