#pragma once

class QWindow;

// Makes the whole of a window take pointer input, at its current size and any later one.
// Clearing Qt::WindowTransparentForInput is not enough on X11: Qt then sets the window's
// input shape to a rectangle of the size the window has at that moment, and no later
// resize or maximise updates it, so everything outside the first size ignores clicks.
// Resetting the input shape hands it back to the server, which keeps it equal to the
// window's own area. Elsewhere clearing the flag already gives the whole window.
void letWholeWindowTakeInput(QWindow *window);
