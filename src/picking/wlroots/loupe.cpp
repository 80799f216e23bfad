// The loupe on a wlroots compositor. A Wayland client cannot place a window
// of its own at the pointer, but the overlay already covers the pointer's
// output while picking: the loupe is a surface above it, moved within it.
// The compositor shows a surface over the pixels its logical box rounds to,
// so the picture is drawn as many pixels wide as that box and scaled to it
// by the viewporter: each cell is whole physical pixels at every scale.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "picking/wlroots/output_pixels.h"
#include "picking/wlroots/state.h"

namespace wlroots {

namespace {

using Loupe = WlrScreen::Loupe;

void on_release(void* data, wl_buffer*) {
    static_cast<Loupe::Picture*>(data)->held = false;
}

const wl_buffer_listener release_listener = {on_release};

void forget_pictures(Loupe& loupe) {
    for (Loupe::Picture& picture : loupe.pictures) {
        if (picture.buffer) wl_buffer_destroy(picture.buffer);
        picture = {};
    }
    if (loupe.pool) wl_shm_pool_destroy(loupe.pool);
    if (loupe.memory) munmap(loupe.memory, loupe.size);
    if (loupe.fd >= 0) close(loupe.fd);
    loupe.pool = nullptr;
    loupe.memory = nullptr;
    loupe.size = 0;
    loupe.fd = -1;
}

// Takes the surface down; the picture and the block stay for the next one.
void take_down(Loupe& loupe) {
    if (loupe.viewport) wp_viewport_destroy(loupe.viewport);
    if (loupe.subsurface) wl_subsurface_destroy(loupe.subsurface);
    if (loupe.surface) wl_surface_destroy(loupe.surface);
    forget_pictures(loupe);
    loupe.viewport = nullptr;
    loupe.subsurface = nullptr;
    loupe.surface = nullptr;
    loupe.output = nullptr;
    loupe.drawn = false;
}

// A surface above `output`'s overlay that takes no input, so the pointer
// stays on the overlay beneath, with memory for two pictures of at most
// `side` + a few pixels a side.
bool put_up(WlrScreen& screen, Output& output, int side) {
    Loupe& loupe = screen.loupe;
    const int most = side + 4;
    loupe.slot_words = std::size_t(most) * std::size_t(most);
    loupe.size = loupe.slot_words * 4 * loupe.pictures.size();
    loupe.fd = memory_file(loupe.size);
    void* memory = loupe.fd < 0
                       ? MAP_FAILED
                       : mmap(nullptr, loupe.size, PROT_READ | PROT_WRITE, MAP_SHARED, loupe.fd, 0);
    if (memory == MAP_FAILED) {
        if (loupe.fd >= 0) close(loupe.fd);
        loupe.fd = -1;
        loupe.size = 0;
        return false;
    }
    loupe.memory = static_cast<std::uint32_t*>(memory);
    loupe.pool = wl_shm_create_pool(screen.shm, loupe.fd, static_cast<std::int32_t>(loupe.size));
    loupe.output = &output;
    loupe.surface = wl_compositor_create_surface(screen.compositor);
    wl_region* nothing = wl_compositor_create_region(screen.compositor);
    wl_surface_set_input_region(loupe.surface, nothing);
    wl_region_destroy(nothing);
    // Synchronized with the overlay: a new picture and a new place show in
    // the same frame.
    loupe.subsurface =
        wl_subcompositor_get_subsurface(screen.subcompositor, loupe.surface, output.surface);
    loupe.viewport = wp_viewporter_get_viewport(screen.viewporter, loupe.surface);
    return true;
}

// Draws the block into a picture the compositor does not hold and attaches
// it; false when both are still held (the next pass tries again).
bool attach_picture(Loupe& loupe, const LoupeSize& size, int width, int height) {
    for (std::size_t slot = 0; slot < loupe.pictures.size(); ++slot) {
        Loupe::Picture& picture = loupe.pictures[slot];
        if (picture.held) continue;
        if (picture.buffer && (picture.width != width || picture.height != height)) {
            wl_buffer_destroy(picture.buffer);
            picture.buffer = nullptr;
        }
        std::uint32_t* pixels = loupe.memory + slot * loupe.slot_words;
        if (!picture.buffer) {
            picture.buffer = wl_shm_pool_create_buffer(
                loupe.pool, static_cast<std::int32_t>(slot * loupe.slot_words * 4), width, height,
                width * 4, WL_SHM_FORMAT_XRGB8888);
            wl_buffer_add_listener(picture.buffer, &release_listener, &picture);
            picture.width = width;
            picture.height = height;
        }
        // Where the box is a pixel or two wider than the picture, the rest
        // is grid.
        std::fill(pixels, pixels + std::size_t(width) * std::size_t(height), loupe_grid);
        draw_loupe(loupe.block, size, pixels, width);
        wl_surface_attach(loupe.surface, picture.buffer, 0, 0);
        wl_surface_damage_buffer(loupe.surface, 0, 0, width, height);
        picture.held = true;
        return true;
    }
    return false;
}

// Stands beside `pointer` on the pointer's output, drawing the picture again
// when the block changed since it was last drawn. Where the output's scale
// leaves no box on whole pixels, or the newest block cannot be drawn, there
// is no loupe: a resampled one, or one showing older pixels, would show
// colors that are not on the screen there.
void stand_beside(WlrScreen& screen, ScreenPoint pointer) {
    Loupe& loupe = screen.loupe;
    Output* output = screen.pointer_output;
    if (!loupe.has_block || !output || !output->surface || !output->buffer) return;
    const std::optional<ExactScale> exact =
        exact_scale(output->pixels_wide, output->width, output->pixels_high, output->height);
    if (!exact) {
        take_down(loupe);
        return;
    }
    const double scale = double(exact->pixels) / exact->logical;
    const LoupeSize size = loupe_size(scale);
    // The box is a whole number of steps of whole pixels; what it has
    // beyond the picture is grid.
    const int side = (size.side + exact->pixels - 1) / exact->pixels * exact->pixels;
    const ScreenRect monitor{output->x, output->y, output->pixels_wide, output->pixels_high};
    const ScreenPoint at = place_loupe(pointer, monitor, side, loupe_gap(scale));
    const std::optional<SurfaceBox> across =
        exact_box(at.x - output->x, side, *exact, output->width, pointer.x - output->x);
    const std::optional<SurfaceBox> down =
        exact_box(at.y - output->y, side, *exact, output->height, pointer.y - output->y);
    const ScreenRect place =
        across && down ? ScreenRect{output->x + across->first, output->y + down->first, side, side}
                       : ScreenRect{};
    if (!across || !down || loupe_covers(place, pointer, 0)) {
        take_down(loupe);
        return;
    }
    if (loupe.output != output) take_down(loupe);
    if (!loupe.surface && !put_up(screen, *output, side)) return;
    const bool moved = across->start != loupe.logical_x || down->start != loupe.logical_y;
    const bool resized = place.width != loupe.place.width || place.height != loupe.place.height;
    if (!moved && !resized && loupe.drawn) return;
    if (!loupe.drawn || resized) {
        if (!attach_picture(loupe, size, side, side)) {
            // Both pictures still held by the compositor: rather no loupe
            // than the older one at the new place.
            take_down(loupe);
            return;
        }
        wp_viewport_set_destination(loupe.viewport, across->length, down->length);
        wl_surface_commit(loupe.surface);
        loupe.drawn = true;
    }
    wl_subsurface_set_position(loupe.subsurface, across->start, down->start);
    loupe.logical_x = across->start;
    loupe.logical_y = down->start;
    loupe.place = place;
    // The overlay's commit shows the loupe's new picture and place at once.
    wl_surface_commit(output->surface);
    wl_display_flush(screen.display);
}

}  // namespace

bool can_show_loupe(const WlrScreen& screen) {
    return screen.subcompositor && screen.viewporter;
}

void show_loupe(WlrScreen& screen, const PixelBlock& block) {
    Loupe& loupe = screen.loupe;
    if (!can_show_loupe(screen)) return;
    if (!loupe.has_block || block.pixels != loupe.block.pixels) loupe.drawn = false;
    loupe.block = block;
    loupe.has_block = true;
    stand_beside(screen, block.centre);
}

void move_loupe(WlrScreen& screen, ScreenPoint pointer) {
    if (can_show_loupe(screen)) stand_beside(screen, pointer);
}

bool loupe_in_the_way(const WlrScreen& screen, ScreenPoint pointer) {
    const Loupe& loupe = screen.loupe;
    // A loupe on another output is never in a read of the pointer's.
    if (!loupe.surface || !loupe.output || loupe.output != screen.pointer_output) return false;
    // A capture reaches a few logical pixels past the block.
    const int slack = static_cast<int>(std::ceil(4 * loupe.output->scale_x()));
    return loupe_covers(loupe.place, pointer, slack);
}

void hide_loupe(WlrScreen& screen) {
    take_down(screen.loupe);
    screen.loupe.has_block = false;
    screen.loupe.place = {};
}

}  // namespace wlroots
