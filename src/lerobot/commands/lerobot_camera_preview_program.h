#pragma once

#include <QString>

// The live camera preview the runtime's Python runs with "-c": argv is the camera
// source (an index when it reads as an integer, else a device path). It writes JPEG
// frames back to back on standard output, at most about 8 a second and 480 pixels
// wide; "open-failed" (exit 2) or "no-frame" (exit 3) on standard error. SIGTERM ends
// it through its clean-up so the capture is released; it also ends when the
// application that started it is gone.
const QString &leRobotCameraPreviewProgram();
