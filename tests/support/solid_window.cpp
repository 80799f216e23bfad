/*
 * Creates, repaints and destroys one override-redirect X window on the caller's connection,
 * flushing after each request so it reaches the server at once.
 */
#include "support/solid_window.h"

SolidWindow::SolidWindow(xcb_connection_t* connection, int x, int y, int side)
    : connection_(connection), window_(xcb_generate_id(connection)) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // Values follow the mask bits' order: background pixel 0, then override-redirect on.
    const std::uint32_t values[] = {0, 1};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window_, root, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), static_cast<std::uint16_t>(side),
                      static_cast<std::uint16_t>(side), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(connection, window_);
    xcb_flush(connection);
}

SolidWindow::~SolidWindow() {
    xcb_destroy_window(connection_, window_);
    xcb_flush(connection_);
}

void SolidWindow::paint(Rgb color) const {
    // Red goes in bits 16-23: (255, 128, 0) becomes 0xFF8000.
    paint(std::uint32_t(color.red) << 16 | std::uint32_t(color.green) << 8 |
          std::uint32_t(color.blue));
}

void SolidWindow::paint(std::uint32_t pixel) const {
    xcb_change_window_attributes(connection_, window_, XCB_CW_BACK_PIXEL, &pixel);
    // A width and height of 0 clear the whole window to its new background.
    xcb_clear_area(connection_, 0, window_, 0, 0, 0, 0);
    xcb_flush(connection_);
}
