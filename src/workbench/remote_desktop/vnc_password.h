#pragma once

#include <QString>

// A fresh 8-character VNC password from the system's secure random source, drawn from
// 56 characters that cannot be mistaken for each other (no l, o, I, O, 0 or 1).
QString generateVncPassword();
