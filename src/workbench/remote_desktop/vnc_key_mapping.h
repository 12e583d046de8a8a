#pragma once

#include <QtGlobal>

class QKeyEvent;

// How the desktop view turns keys into X keysyms.
namespace VncKeyMapping {

// The keysym of a key event: its character when that is one printable ASCII character
// (32 to 126), else the keysym of its key in the table of special keys (Enter,
// arrows, modifiers by side, F1 to F12, ...), else 0 (not sent).
quint32 keysymFor(const QKeyEvent &event);

// The keysym of a special key: a Qt key, and for modifiers whether it is the one on
// the right. 0 for keys outside the table.
quint32 specialKeysym(int qtKey, bool rightSide);

// Whether a modifier key event comes from the right-hand key, as the platform's
// native key code tells.
bool isRightSideKey(const QKeyEvent &event);

// Identifies the physical key of an event, so that its release sends what its press
// sent: the platform's scan code, or the Qt key where the platform gives none.
quint64 physicalKey(const QKeyEvent &event);

} // namespace VncKeyMapping
