// The state of the screen-cast reader, shared by its parts: the portal
// session that shares the monitors, the PipeWire connection and one stream
// per monitor, and the one-shot picker for when sharing is declined.
#pragma once

#include <pipewire/pipewire.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "picking/portal_request.h"
#include "picking/screen.h"
#include "picking/screencast/frames.h"

namespace screencast {

struct Screencast;

// One shared monitor: where the portal placed it, and its PipeWire stream.
struct Monitor {
    Screencast* owner = nullptr;
    std::uint32_t node = 0;
    // The portal's position and size, in the desktop's own (often logical)
    // units; absent when the portal gives none.
    int x = 0, y = 0, width = 0, height = 0;
    pw_stream* stream = nullptr;
    spa_hook listener{};
    std::optional<PixelLayout> layout;
    int video_width = 0, video_height = 0;
    // The newest full frame, held until a newer one comes: metadata-only
    // buffers move the pointer over the frame we already have.
    pw_buffer* held = nullptr;
};

enum class Phase {
    idle,       // not picking
    asking,     // the portal is setting the session up (maybe its dialog)
    streaming,  // the streams are connected
    lost,       // the session or the streams ended while picking
    one_shot,   // the desktop's own picker answers this picking
};

// Counted for the benchmarks.
struct Counts {
    std::uint64_t buffers = 0;  // every buffer received, frames or metadata only
    std::uint64_t frames = 0;   // those with a full frame
    std::uint64_t used = 0;     // buffers that a sample was taken from
    // Buffers that came in one batch with a newer one, so that no sample
    // could be taken between them.
    std::uint64_t superseded = 0;
};

struct Screencast {
    // What the portal offers, once it has said: live casts with cursor
    // metadata, or only the one-shot picker.
    std::optional<bool> live;
    Phase phase = Phase::idle;
    bool wants_cast = false;  // picking began before the portal said
    bool asking_capabilities = false;
    int tokens = 0;
    PortalRequest pending;
    PortalAnswer session_events;
    QString session;        // the session's object path, once made
    QString restore_token;  // lets later casts in this run skip the dialog

    // PipeWire, while picking.
    pw_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    spa_hook core_listener{};
    std::vector<std::unique_ptr<Monitor>> monitors;
    std::vector<MonitorView> views;      // one per monitor, in the same order
    std::optional<std::size_t> sampled;  // the monitor the last cursor read was on
    bool fresh = false;                  // a buffer came since the wait last looked
    std::uint64_t newest_buffer = 0;     // the serial of the newest buffer
    std::uint64_t sampled_buffer = 0;    // the newest when the last sample began
    std::uint64_t last_used = 0;
    Counts counts;

    // The one-shot portal reader's state, for desktops or pickings without a
    // cast.
    void* one_shot = nullptr;
};

// The portal's side (session.cpp).
void ask_capabilities(Screencast& cast);
void begin_cast(Screencast& cast);
void end_cast(Screencast& cast);
void begin_one_shot(Screencast& cast);
void session_closed(Screencast& cast);

// PipeWire's side (streams.cpp).
// Connects to PipeWire through the portal's descriptor (taken over) and
// opens one stream per monitor.
bool connect_streams(Screencast& cast, int fd);
// Closes the streams and the connection; PipeWire is gone until the next.
void disconnect_streams(Screencast& cast);
// Handles whatever PipeWire has sent, without waiting.
void pump(Screencast& cast);

}  // namespace screencast

// For the benchmarks: what the screen-cast reader of this process received
// and used, or zeros when it is not the reader.
screencast::Counts screencast_counts();
