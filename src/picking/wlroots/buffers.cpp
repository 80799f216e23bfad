// Shared memory for the wlroots reader: the overlay's clear buffers, the
// crosshair cursor, and the file captures are copied into.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "picking/wlroots/state.h"

namespace wlroots {

int memory_file(std::size_t size) {
    const int fd = memfd_create("tintora", MFD_CLOEXEC);
    if (fd < 0) return -1;
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

namespace {

// A buffer of `width` x `height` ARGB pixels filled by `paint`, or null.
template <typename Paint>
wl_buffer* painted_buffer(wl_shm* shm, int width, int height, Paint paint) {
    const std::size_t size = std::size_t(width) * std::size_t(height) * 4;
    const int fd = memory_file(size);
    if (fd < 0) return nullptr;
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    paint(static_cast<std::uint32_t*>(data));
    munmap(data, size);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(size));
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_ARGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

// A crosshair with an open centre, so the pixel under the hotspot stays in
// view: black lines edged in white, readable on any color.
void paint_crosshair(std::uint32_t* pixels) {
    const int middle = cursor_size / 2;
    for (int y = 0; y < cursor_size; ++y) {
        for (int x = 0; x < cursor_size; ++x) {
            const int dx = std::abs(x - middle), dy = std::abs(y - middle);
            const bool line = (dx == 0 || dy == 0) && std::max(dx, dy) >= 3;
            const bool edge = (dx <= 1 || dy <= 1) && std::max(dx, dy) >= 2;
            pixels[y * cursor_size + x] = line ? 0xFF000000 : edge ? 0xFFFFFFFF : 0;
        }
    }
}

}  // namespace

wl_buffer* clear_buffer(wl_shm* shm, int width, int height) {
    return painted_buffer(shm, width, height, [](std::uint32_t*) {});
}

wl_buffer* crosshair_buffer(wl_shm* shm) {
    return painted_buffer(shm, cursor_size, cursor_size, paint_crosshair);
}

}  // namespace wlroots
