/*
 * Builds the root window's PixelLayout from the X setup. The byte order comes from the setup, the
 * pixel size from the pixmap format that matches the root depth, and the masks from the root
 * visual among the screen's allowed depths.
 */
#include "picking/root_format.h"

#include "picking/pixel_format.h"

std::optional<PixelLayout> root_format(const xcb_setup_t* setup, const xcb_screen_t* screen) {
    PixelLayout format{0, setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST, 0, 0, 0};
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem;
         xcb_format_next(&formats)) {
        if (formats.data->depth == screen->root_depth) {
            format.bytes_per_pixel = formats.data->bits_per_pixel / 8;
        }
    }
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem;
         xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == screen->root_visual) {
                format.red_mask = visuals.data->red_mask;
                format.green_mask = visuals.data->green_mask;
                format.blue_mask = visuals.data->blue_mask;
            }
        }
    }
    // A zero red mask means no root visual with color masks was found. Sizes outside 1 to 4 bytes
    // do not fit the 32-bit raw word.
    if (format.bytes_per_pixel < 1 || format.bytes_per_pixel > 4 || format.red_mask == 0) {
        return std::nullopt;
    }
    return format;
}
