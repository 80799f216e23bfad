// What the loupe asks of an X compositing manager, over Qt's own connection
// to the X server. Elsewhere (Wayland) both are no-ops.
#pragma once

class QWindow;

// Asks every common X compositor (picom, compton, xcompmgr, KWin's and
// Mutter's X11 compositing) to draw `window` as it is: no shadow, fully
// opaque, and as a drag-and-drop icon, the one kind of window that their
// default rules and picom's example configuration neither shadow nor dim.
void draw_without_effects(QWindow* window);

// Whether a compositing manager draws the screen, and so may draw shadows.
bool compositor_running();
