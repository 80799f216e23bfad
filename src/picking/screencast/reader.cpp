// The screen of Wayland desktops that share it through the desktop portal's
// ScreenCast with the cursor as metadata (GNOME, KDE Plasma): while picking,
// every monitor is cast to us through PipeWire, and each sample reads the
// pixel under the pointer from the newest frame of the monitor that holds
// it. Where the portal offers no such cast, or the user declines to share,
// the desktop's one-shot picker answers instead.
#include "picking/screen_backend.h"
#include "picking/screencast/state.h"

namespace screencast {
namespace {

Screencast* current = nullptr;

// A monitor's place on the desktop in its frames' pixels: the portal gives
// it in the desktop's units, which are logical where the desktop scales.
int frame_units(int place, int portal_size, int frame_size) {
    if (portal_size <= 0 || frame_size <= 0) return place;
    return static_cast<int>(static_cast<long long>(place) * frame_size / portal_size);
}

void* open_screen() {
    if (!portal_bus().isConnected()) return nullptr;
    auto* cast = new Screencast;
    cast->session_events.on_closed = [cast] { session_closed(*cast); };
    ask_capabilities(*cast);
    current = cast;
    return cast;
}

void close_screen(void* state) {
    auto* cast = static_cast<Screencast*>(state);
    end_cast(*cast);
    if (cast->one_shot) portal_screen_backend.close(cast->one_shot);
    if (current == cast) current = nullptr;
    delete cast;
}

std::optional<ScreenPoint> read_cursor(void* state) {
    auto& cast = *static_cast<Screencast*>(state);
    if (cast.phase == Phase::one_shot) return portal_screen_backend.cursor(cast.one_shot);
    pump(cast);
    cast.sampled_buffer = cast.newest_buffer;
    cast.sampled.reset();
    if (cast.phase != Phase::streaming) return std::nullopt;
    const auto index = pointer_monitor(cast.views);
    if (!index) return std::nullopt;
    // Before its first frame (a compositor may send none until something on
    // screen changes), a monitor's pointer is still known, in the stream's
    // own size; only the pixel is missing.
    MonitorView& view = cast.views[*index];
    const Monitor& monitor = *cast.monitors[*index];
    const int width = view.frame ? view.frame->width : monitor.video_width;
    const int height = view.frame ? view.frame->height : monitor.video_height;
    view.x = frame_units(monitor.x, monitor.width, width);
    view.y = frame_units(monitor.y, monitor.height, height);
    cast.sampled = index;
    return ScreenPoint{view.x + view.pointer->first, view.y + view.pointer->second};
}

std::optional<std::uint32_t> read_pixel(void* state, int x, int y) {
    auto& cast = *static_cast<Screencast*>(state);
    if (cast.phase == Phase::one_shot) return portal_screen_backend.pixel(cast.one_shot, x, y);
    if (!cast.sampled) return std::nullopt;
    const MonitorView& view = cast.views[*cast.sampled];
    if (!view.frame) return std::nullopt;
    const auto pixel = frame_pixel(*view.frame, x - view.x, y - view.y);
    if (pixel && cast.last_used != cast.newest_buffer) {
        cast.last_used = cast.newest_buffer;
        ++cast.counts.used;
    }
    return pixel;
}

void begin_picking(void* state) {
    begin_cast(*static_cast<Screencast*>(state));
}

void end_picking(void* state) {
    end_cast(*static_cast<Screencast*>(state));
}

// While streaming, every change that can differ a sample (the pointer's
// place, a monitor's picture) comes as a buffer, which wakes the pass
// through PipeWire's descriptor: a pass without one reads nothing, and the
// compositor sends no more than a buffer a frame.
bool tells_changes(void* state) {
    return static_cast<Screencast*>(state)->phase == Phase::streaming;
}

bool changed(void* state) {
    auto& cast = *static_cast<Screencast*>(state);
    pump(cast);
    return cast.newest_buffer != cast.sampled_buffer;
}

int wait_ms(void* state, int idle_ms, double) {
    return changed(state) ? 0 : idle_ms;
}

void read_later(void* state) {
    static_cast<Screencast*>(state)->sampled_buffer = 0;
}

ScreenRequest pending_request(void* state) {
    auto& cast = *static_cast<Screencast*>(state);
    if (cast.phase == Phase::one_shot) return portal_screen_backend.request(cast.one_shot);
    return SCREEN_GO_ON;
}

}  // namespace
}  // namespace screencast

screencast::Counts screencast_counts() {
    return screencast::current ? screencast::current->counts : screencast::Counts{};
}

const ScreenBackend screencast_screen_backend = {
    .name = "screencast",
    .for_wayland = true,
    .asks_to_share = true,
    .open = screencast::open_screen,
    .close = screencast::close_screen,
    .cursor = screencast::read_cursor,
    .pixel = screencast::read_pixel,
    .begin_picking = screencast::begin_picking,
    .end_picking = screencast::end_picking,
    .request = screencast::pending_request,
    .changes = {screencast::tells_changes, screencast::wait_ms, screencast::changed,
                screencast::read_later},
};
