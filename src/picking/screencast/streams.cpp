// PipeWire's side of the screen cast: one stream per shared monitor, over
// the connection the portal opened for us. PipeWire's loop is iterated by
// the main loop's own wait (its descriptor watched beside the window
// system's), so every callback here runs on the program's one thread.
#include <unistd.h>

#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include "picking/screencast/state.h"

namespace screencast {
namespace {

// mutter offers cursor metadata only with room for a 384 x 384 bitmap; a
// consumer that asks for less silently gets none.
constexpr int largest_cursor = 1024;

// Bytes for cursor metadata with room for a square bitmap of `side` pixels at four bytes each,
// after the cursor and bitmap headers; for example, side 64 gives the two header sizes plus 16,384
// bytes.
constexpr int cursor_meta_size(int side) {
    return int(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap)) + side * side * 4;
}

// Builds the one format this consumer accepts: raw video in any of eight 32-bit RGB orders, any
// size up to 16384 a side, any rate up to 1000 per second. In each choice the first value is the
// default and the rest are the allowed set or range. The builder's memory must outlive the
// returned pod.
const spa_pod* format_offer(spa_pod_builder& builder) {
    spa_rectangle size = SPA_RECTANGLE(1920, 1080);
    spa_rectangle smallest = SPA_RECTANGLE(1, 1);
    spa_rectangle largest = SPA_RECTANGLE(16384, 16384);
    spa_fraction rate = SPA_FRACTION(0, 1);
    spa_fraction slowest = SPA_FRACTION(0, 1);
    spa_fraction fastest = SPA_FRACTION(1000, 1);
    return static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
        SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
        SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(9, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx,
                               SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_xRGB, SPA_VIDEO_FORMAT_xBGR,
                               SPA_VIDEO_FORMAT_BGRA, SPA_VIDEO_FORMAT_RGBA, SPA_VIDEO_FORMAT_ARGB,
                               SPA_VIDEO_FORMAT_ABGR),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&size, &smallest, &largest),
        SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&rate, &slowest, &fastest)));
}

// Buffers we can read with the CPU, a header for the producer's flags, and
// the cursor's place.
void offer_buffers(pw_stream* stream) {
    // The three objects fit in this stack buffer; pw_stream_update_params takes them during the
    // call.
    std::uint8_t memory[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(memory, sizeof memory);
    const spa_pod* params[3];
    // Only memfd or plain pointer memory, which can be mapped and read by the CPU.
    params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_dataType,
        SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr))));
    params[1] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
        SPA_POD_Id(SPA_META_Header), SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header))));
    // Asks for cursor metadata sized between a 1-pixel and a largest_cursor bitmap, preferring 64;
    // a producer that needs more than the upper bound sends no cursor.
    params[2] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
        SPA_POD_Id(SPA_META_Cursor), SPA_PARAM_META_size,
        SPA_POD_CHOICE_RANGE_Int(cursor_meta_size(64), cursor_meta_size(1),
                                 cursor_meta_size(largest_cursor))));
    pw_stream_update_params(stream, params, 3);
}

// Maps a monitor to the view at the same index, since views parallel monitors. The search is
// linear, which is cheap for a handful of monitors.
MonitorView& view_of(Monitor& monitor) {
    Screencast& cast = *monitor.owner;
    for (std::size_t i = 0; i < cast.monitors.size(); ++i) {
        if (cast.monitors[i].get() == &monitor) return cast.views[i];
    }
    return cast.views.front();  // not reached: every monitor has its view
}

void let_go(Monitor& monitor) {
    // Returns the held frame's buffer to the stream so the producer can refill it. The frame view
    // points into that buffer's memory, so it is dropped at the same time.
    if (monitor.held && monitor.stream) pw_stream_queue_buffer(monitor.stream, monitor.held);
    monitor.held = nullptr;
    view_of(monitor).frame.reset();
}

void on_state_changed(void* data, pw_stream_state, pw_stream_state state, const char*) {
    auto& monitor = *static_cast<Monitor*>(data);
    // Only these two states clear the view. The held buffer stays until let_go or remove_buffer
    // releases it.
    if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED) {
        // The monitor is gone, or the user stopped sharing: no pixel from it.
        MonitorView& view = view_of(monitor);
        view.pointer.reset();
        view.frame.reset();
    }
}

void on_param_changed(void* data, std::uint32_t id, const spa_pod* param) {
    auto& monitor = *static_cast<Monitor*>(data);
    // Other params, and a null one (the format being cleared), leave the last layout and size as
    // they are.
    if (id != SPA_PARAM_Format || !param) return;
    spa_video_info_raw info{};
    std::uint32_t media_type = 0, media_subtype = 0;
    if (spa_format_parse(param, &media_type, &media_subtype) < 0 ||
        media_type != SPA_MEDIA_TYPE_video || media_subtype != SPA_MEDIA_SUBTYPE_raw ||
        spa_format_video_raw_parse(param, &info) < 0) {
        return;
    }
    // When video_layout has no layout for the format, frame_of yields no frame until a later
    // format has one.
    monitor.layout = video_layout(info.format);
    monitor.video_width = static_cast<int>(info.size.width);
    monitor.video_height = static_cast<int>(info.size.height);
    // Buffer and metadata needs can only be offered once a format is fixed, so they are sent here.
    offer_buffers(monitor.stream);
}

void on_remove_buffer(void* data, pw_buffer* buffer) {
    auto& monitor = *static_cast<Monitor*>(data);
    // PipeWire is reclaiming this buffer. If it is the held one, the pointer and the frame view
    // into its memory must be dropped, and it must not be queued back.
    if (monitor.held != buffer) return;
    monitor.held = nullptr;
    view_of(monitor).frame.reset();
}

std::optional<Frame> frame_of(const Monitor& monitor, const spa_buffer& buffer) {
    // No frame until a format with a known layout has arrived, or when the buffer has no data
    // planes.
    if (!monitor.layout || buffer.n_datas < 1) return std::nullopt;
    const auto* header = static_cast<const spa_meta_header*>(
        spa_buffer_find_meta_data(&buffer, SPA_META_Header, sizeof(spa_meta_header)));
    // The header meta is optional; without it, only the chunk's own flags are checked.
    if (header && (header->flags & SPA_META_HEADER_FLAG_CORRUPTED)) return std::nullopt;
    const spa_data& data = buffer.datas[0];
    // A buffer that carries only the cursor has an empty or corrupted chunk.
    if (!data.data || !data.chunk || data.chunk->size == 0 ||
        (data.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED)) {
        return std::nullopt;
    }
    // frame_in gets the mapped plane with the chunk's offset, size and stride, plus the negotiated
    // video size and layout, and decides whether the bytes form a frame.
    return frame_in(static_cast<const std::uint8_t*>(data.data), data.maxsize, data.chunk->offset,
                    data.chunk->size, data.chunk->stride, monitor.video_width, monitor.video_height,
                    *monitor.layout);
}

// The pointer's place from a buffer's cursor metadata: id 0 says it is on
// no part of this monitor.
void read_cursor_meta(Monitor& monitor, const spa_buffer& buffer) {
    const auto* cursor = static_cast<const spa_meta_cursor*>(
        spa_buffer_find_meta_data(&buffer, SPA_META_Cursor, sizeof(spa_meta_cursor)));
    // A buffer without cursor metadata leaves the last known pointer as it was.
    if (!cursor) return;
    MonitorView& view = view_of(monitor);
    // Cleared before the validity check, so metadata that says "no cursor here" (id 0) removes the
    // pointer from this monitor.
    view.pointer.reset();
    if (!spa_meta_cursor_is_valid(cursor)) return;
    // Prefers the size of the frame now shown, which on_process has just set, so the position
    // lands in the same pixels as the frame it is sampled from.
    const int width = view.frame ? view.frame->width : monitor.video_width;
    const int height = view.frame ? view.frame->height : monitor.video_height;
    const auto x = frame_position(cursor->position.x, monitor.video_width, width);
    const auto y = frame_position(cursor->position.y, monitor.video_height, height);
    if (!x || !y) return;
    view.pointer = std::pair{*x, *y};
    // Records which buffer serial the pointer came from, so it can be compared with newest_buffer.
    view.pointer_seen = monitor.owner->newest_buffer;
}

void on_process(void* data) {
    auto& monitor = *static_cast<Monitor*>(data);
    Screencast& cast = *monitor.owner;
    // Each buffer after the first in one callback counts as superseded. For example, three buffers
    // dequeued together add 3 to buffers and 2 to superseded.
    bool batch = false;
    while (pw_buffer* buffer = pw_stream_dequeue_buffer(monitor.stream)) {
        if (batch) ++cast.counts.superseded;
        batch = true;
        ++cast.counts.buffers;
        // The serial is the running buffer count, so it rises with every buffer across all
        // monitors.
        cast.newest_buffer = cast.counts.buffers;
        cast.fresh = true;
        const auto frame = frame_of(monitor, *buffer->buffer);
        // A full frame replaces the held one: the older buffer is queued back first, and the new
        // buffer is kept unqueued so its memory stays valid while it is sampled.
        if (frame) {
            ++cast.counts.frames;
            let_go(monitor);
            monitor.held = buffer;
            view_of(monitor).frame = frame;
        }
        // Cursor metadata is read from every buffer, with or without a frame, after the frame view
        // is updated.
        read_cursor_meta(monitor, *buffer->buffer);
        // Buffers that carry no frame are returned at once; a frame buffer stays held until the
        // next frame, let_go or on_remove_buffer.
        if (!frame) pw_stream_queue_buffer(monitor.stream, buffer);
    }
}

// Value-initialised so every callback not set here is null, which PipeWire skips.
const pw_stream_events stream_events = [] {
    pw_stream_events events{};
    events.version = PW_VERSION_STREAM_EVENTS;
    events.state_changed = on_state_changed;
    events.param_changed = on_param_changed;
    events.remove_buffer = on_remove_buffer;
    events.process = on_process;
    return events;
}();

void on_core_error(void* data, std::uint32_t id, int, int, const char*) {
    auto& cast = *static_cast<Screencast*>(data);
    // The connection itself failed: PipeWire went away.
    if (id == PW_ID_CORE) {
        for (MonitorView& view : cast.views) {
            view.pointer.reset();
            view.frame.reset();
        }
    }
}

const pw_core_events core_events = [] {
    pw_core_events events{};
    events.version = PW_VERSION_CORE_EVENTS;
    events.error = on_core_error;
    return events;
}();

// Called when PipeWire's loop descriptor is readable. It dispatches without blocking and reports
// whether any buffer arrived during that dispatch, clearing the flag for the next wake.
bool on_readable(void* data) {
    auto& cast = *static_cast<Screencast*>(data);
    pump(cast);
    const bool fresh = cast.fresh;
    cast.fresh = false;
    return fresh;
}

}  // namespace

// PipeWire lives only while picking: its context keeps a real-time thread of
// its own, which has no reason to run the rest of the time.
bool start_pipewire(Screencast& cast) {
    // Already running: nothing to do, so repeated connects reuse one loop and context.
    if (cast.context) return true;
    static bool initialised = false;
    // pw_init is done once per process; the static flag is never reset.
    if (!initialised) pw_init(nullptr, nullptr);
    initialised = true;
    cast.loop = pw_loop_new(nullptr);
    if (!cast.loop) return false;
    cast.context = pw_context_new(cast.loop, nullptr, 0);
    if (!cast.context) {
        pw_loop_destroy(cast.loop);
        cast.loop = nullptr;
        return false;
    }
    // Enters the loop on this thread, which pw_loop_iterate requires before pump can dispatch from
    // the main loop's wait.
    pw_loop_enter(cast.loop);
    if (screen_descriptor_watch) {
        screen_descriptor_watch(pw_loop_get_fd(cast.loop), on_readable, &cast);
    }
    return true;
}

void stop_pipewire(Screencast& cast) {
    if (!cast.context) return;
    // The watch is removed first, so the main loop stops calling on_readable before the loop it
    // points at is destroyed.
    if (screen_descriptor_watch) screen_descriptor_watch(-1, nullptr, nullptr);
    pw_context_destroy(cast.context);
    // The context is destroyed while the loop still exists, since it was created on that loop.
    pw_loop_leave(cast.loop);
    pw_loop_destroy(cast.loop);
    cast.context = nullptr;
    cast.loop = nullptr;
}

bool connect_streams(Screencast& cast, int fd) {
    // The descriptor is owned from here on, so it is closed when PipeWire cannot start.
    if (!start_pipewire(cast)) {
        close(fd);
        return false;
    }
    cast.core = pw_context_connect_fd(cast.context, fd, nullptr, 0);
    if (!cast.core) return false;
    pw_core_add_listener(cast.core, &cast.core_listener, &core_events, &cast);
    for (auto& monitor : cast.monitors) {
        // One stream per monitor, each with its own listener whose data is the Monitor. The
        // unique_ptr keeps that address fixed while the vector grows.
        monitor->stream =
            pw_stream_new(cast.core, "Tintora",
                          pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                                            "Capture", PW_KEY_MEDIA_ROLE, "Screen", nullptr));
        // A monitor whose stream could not be made keeps a null stream and never gets frames;
        // disconnect_streams skips it.
        if (!monitor->stream) continue;
        pw_stream_add_listener(monitor->stream, &monitor->listener, &stream_events, monitor.get());
        std::uint8_t memory[1024];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(memory, sizeof memory);
        const spa_pod* params[] = {format_offer(builder)};
        pw_stream_connect(
            monitor->stream, PW_DIRECTION_INPUT, monitor->node,
            static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS),
            params, 1);
    }
    return true;
}

void disconnect_streams(Screencast& cast) {
    for (auto& monitor : cast.monitors) {
        if (!monitor->stream) continue;
        // The held buffer goes back to its stream while the stream still exists, and the hook is
        // removed before destruction so no callback reaches a monitor that is about to be freed.
        let_go(*monitor);
        spa_hook_remove(&monitor->listener);
        pw_stream_destroy(monitor->stream);
        monitor->stream = nullptr;
    }
    // Monitors and views are cleared together, keeping them index-aligned, and sampled is cleared
    // because it indexes them.
    cast.monitors.clear();
    cast.views.clear();
    cast.sampled.reset();
    if (cast.core) {
        spa_hook_remove(&cast.core_listener);
        pw_core_disconnect(cast.core);
        cast.core = nullptr;
    }
    stop_pipewire(cast);
}

void pump(Screencast& cast) {
    // A timeout of 0 dispatches only what is already pending; without a loop this does nothing.
    if (cast.loop) pw_loop_iterate(cast.loop, 0);
}

}  // namespace screencast
