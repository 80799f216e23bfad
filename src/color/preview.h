// The preview swatch shows ColorState as one solid color.
#pragma once

// Paints the swatch from ColorState and shows it before returning.
void refresh_preview();

// The start-up fill: the white canvas turns black before the first event.
void fill_preview_black();
