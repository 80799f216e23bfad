/*
 * Takes one screen copy of a compositor output over the wlr-screencopy protocol and decodes it
 * into a Picture. copy_output connects, lets on_global bind the outputs, shared memory and the
 * screencopy manager, then asks for a frame. on_buffer says what buffer the compositor wants; a
 * memfd-backed shared-memory buffer of that size is handed over, and on_ready or on_failed ends
 * the wait. Every callback writes into one Copy on copy_output's stack, so they only run inside
 * its dispatch loops. Rows are read back top-down, flipped when the frame is flagged y-inverted,
 * and each 32-bit word becomes channels through decode.
 */
#include "support/output_copy.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include <wayland-client.h>

#include "wlr-screencopy-unstable-v1-client-protocol.h"

namespace {

// State the callbacks share for one capture: the bound globals, the buffer the compositor asked
// for, and progress flags; `done` ends both waits on success or failure, while `ready` is set only
// on success.
struct Copy {
    std::vector<wl_output*> outputs;
    wl_shm* shm = nullptr;
    zwlr_screencopy_manager_v1* manager = nullptr;
    std::uint32_t format = 0;
    int width = 0, height = 0, stride = 0;
    bool y_invert = false, described = false, done = false, ready = false;
};

// Binds each wanted global at version 1; outputs are appended in the order they are announced,
// which is the order `index` counts in.
void on_global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
               std::uint32_t) {
    auto& copy = *static_cast<Copy*>(data);
    const std::string kind = interface;
    if (kind == wl_output_interface.name) {
        copy.outputs.push_back(
            static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1)));
    } else if (kind == wl_shm_interface.name) {
        copy.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (kind == zwlr_screencopy_manager_v1_interface.name) {
        copy.manager = static_cast<zwlr_screencopy_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_screencopy_manager_v1_interface, 1));
    }
}
void on_global_remove(void*, wl_registry*, std::uint32_t) {}

// The buffer description is what the first wait needs; setting `described` lets the shared-memory
// buffer be sized.
void on_buffer(void* data, zwlr_screencopy_frame_v1*, std::uint32_t format, std::uint32_t width,
               std::uint32_t height, std::uint32_t stride) {
    auto& copy = *static_cast<Copy*>(data);
    copy.format = format;
    copy.width = int(width);
    copy.height = int(height);
    copy.stride = int(stride);
    copy.described = true;
}
// The y-invert flag means the buffer's first line is the bottom of the screen.
void on_flags(void* data, zwlr_screencopy_frame_v1*, std::uint32_t flags) {
    static_cast<Copy*>(data)->y_invert = flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT;
}
// The timestamp is ignored; both flags are set so the copy wait stops and the pixels are read.
void on_ready(void* data, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {
    auto& copy = *static_cast<Copy*>(data);
    copy.done = copy.ready = true;
}
// Ends the waits without `ready`, so the picture stays empty.
void on_failed(void* data, zwlr_screencopy_frame_v1*) {
    static_cast<Copy*>(data)->done = true;
}

// The channels of a 32-bit pixel, by where the format keeps them.
Rgb decode(std::uint32_t format, std::uint32_t word) {
    const int high = int((word >> 16) & 0xFF), middle = int((word >> 8) & 0xFF),
              low = int(word & 0xFF);
    // XBGR and ABGR keep red in the low byte; every other format is read with red in bits 16-23.
    // The top byte (alpha or padding) is dropped. Example: word 0x00112233 gives (0x11, 0x22,
    // 0x33) for XRGB8888 and (0x33, 0x22, 0x11) for XBGR8888.
    if (format == WL_SHM_FORMAT_XBGR8888 || format == WL_SHM_FORMAT_ABGR8888) {
        return {low, middle, high};
    }
    return {high, middle, low};
}

}  // namespace

// Every failure falls through to the cleanup below and returns the default, empty Picture.
Picture copy_output(const std::string& socket, std::size_t index) {
    Picture picture;
    wl_display* display = wl_display_connect(socket.c_str());
    if (!display) return picture;
    Copy copy;
    static const wl_registry_listener registry_listener = {on_global, on_global_remove};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, &copy);
    // One roundtrip lets the registry announce its globals and has the binds processed, so the
    // checks below see them.
    wl_display_roundtrip(display);
    if (copy.manager && copy.shm && index < copy.outputs.size()) {
        // Bound at version 1: no damage is ever told.
        static const zwlr_screencopy_frame_v1_listener frame_listener = {.buffer = on_buffer,
                                                                         .flags = on_flags,
                                                                         .ready = on_ready,
                                                                         .failed = on_failed,
                                                                         .damage = nullptr};
        // Overlay-cursor 0 leaves the pointer out of the copy.
        zwlr_screencopy_frame_v1* frame =
            zwlr_screencopy_manager_v1_capture_output(copy.manager, 0, copy.outputs[index]);
        zwlr_screencopy_frame_v1_add_listener(frame, &frame_listener, &copy);
        // Waits for the description or a failure; a negative dispatch result (lost connection)
        // also ends the loop.
        while (!copy.described && !copy.done && wl_display_dispatch(display) >= 0) {
        }
        // Stride is in bytes and may exceed width times 4. Example: 1024 x 768 with a stride of
        // 4096 gives 3,145,728 bytes.
        const std::size_t size = std::size_t(copy.stride) * std::size_t(copy.height);
        // No memfd is made when the frame failed before being described, so the copy is skipped.
        const int fd = copy.described ? memfd_create("output-copy", MFD_CLOEXEC) : -1;
        if (fd >= 0 && ftruncate(fd, off_t(size)) == 0) {
            // Mapped shared, so this process sees what the compositor writes into the same memfd.
            void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (memory != MAP_FAILED) {
                wl_shm_pool* pool = wl_shm_create_pool(copy.shm, fd, std::int32_t(size));
                wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, copy.width, copy.height,
                                                              copy.stride, copy.format);
                // The compositor fills the buffer and then sends ready or failed.
                zwlr_screencopy_frame_v1_copy(frame, buffer);
                while (!copy.done && wl_display_dispatch(display) >= 0) {
                }
                if (copy.ready) {
                    picture.width = copy.width;
                    picture.height = copy.height;
                    picture.pixels.reserve(std::size_t(copy.width) * std::size_t(copy.height));
                    for (int y = 0; y < copy.height; ++y) {
                        const int line = copy.y_invert ? copy.height - 1 - y : y;
                        // Rows are found by stride bytes, not by width, and only the first `width`
                        // words of each are read.
                        const auto* row = reinterpret_cast<const std::uint32_t*>(
                            static_cast<const std::uint8_t*>(memory) +
                            std::size_t(line) * std::size_t(copy.stride));
                        for (int x = 0; x < copy.width; ++x)
                            picture.pixels.push_back(decode(copy.format, row[x]));
                    }
                }
                // Buffer, then pool, then mapping; the memfd is closed after.
                wl_buffer_destroy(buffer);
                wl_shm_pool_destroy(pool);
                munmap(memory, size);
            }
        }
        if (fd >= 0) close(fd);
        zwlr_screencopy_frame_v1_destroy(frame);
    }
    // Releases every bound global whether or not a frame was taken.
    for (wl_output* output : copy.outputs)
        wl_output_destroy(output);
    if (copy.shm) wl_shm_destroy(copy.shm);
    if (copy.manager) zwlr_screencopy_manager_v1_destroy(copy.manager);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return picture;
}
