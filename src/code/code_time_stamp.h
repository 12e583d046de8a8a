#pragma once

#include <QString>

// The current time in microseconds since the epoch, as decimal digits: the stamp in the
// names of temporary and backup files.
QString codeMicrosecondStamp();
