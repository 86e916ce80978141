#pragma once

// Whether the desktop composites windows, so that the transparent parts of a window with a
// translucent background show what lies beneath. Windows, macOS and Wayland always do; an X11
// desktop only while a compositing manager runs, and without one those parts come out black.
namespace DesktopCompositing {

bool isActive();

} // namespace DesktopCompositing
