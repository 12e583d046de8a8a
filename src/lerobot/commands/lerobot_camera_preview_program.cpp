/*
 * Supplies the Python source of the camera preview as one string. The script loops over camera
 * reads: a failed read is retried after 50 ms, and after more than 4 seconds without a frame the
 * camera is released and opened again following a one second pause. That reopening happens once
 * per run; a second such gap ends the script with "no-frame". Good frames are scaled, encoded as
 * JPEG and flushed one by one.
 */
#include "lerobot/commands/lerobot_camera_preview_program.h"

// The string is built on the first call and lives until the process ends, so callers may keep the
// reference. Reads continue between written frames, and those arriving less than 0.12 seconds
// after the last write are dropped, which keeps the picture current. A 1280 by 720 frame goes out
// as 480 by 270, while one of 480 or narrower keeps its size.
const QString &leRobotCameraPreviewProgram()
{
    // A camera killed abruptly is torn down later by the system, and a preview reopened
    // meanwhile can get a capture that never delivers: SIGTERM leaves through release().
    static const QString program = QStringLiteral(R"PY(import os, signal, sys, time
import cv2
source = sys.argv[1]
try:
    source = int(source)
except ValueError:
    pass
class Stop(Exception):
    pass
def stop(signum, frame):
    raise Stop()
signal.signal(signal.SIGTERM, stop)
capture = None
status = 0
try:
    capture = cv2.VideoCapture(source)
    if not capture.isOpened():
        sys.stderr.write("open-failed\n")
        sys.stderr.flush()
        status = 2
    else:
        last_frame = time.monotonic()
        last_written = 0.0
        reopened = False
        out = sys.stdout.buffer
        while os.getppid() != 1:
            ok, frame = capture.read()
            now = time.monotonic()
            if not ok or frame is None:
                if now - last_frame > 4.0:
                    if reopened:
                        sys.stderr.write("no-frame\n")
                        sys.stderr.flush()
                        status = 3
                        break
                    reopened = True
                    capture.release()
                    time.sleep(1.0)
                    capture = cv2.VideoCapture(source)
                    if not capture.isOpened():
                        sys.stderr.write("open-failed\n")
                        sys.stderr.flush()
                        status = 2
                        break
                    last_frame = time.monotonic()
                else:
                    time.sleep(0.05)
                continue
            last_frame = now
            if now - last_written < 0.12:
                continue
            height, width = frame.shape[:2]
            if width > 480:
                frame = cv2.resize(frame, (480, int(height * 480 / width)))
            encoded, jpeg = cv2.imencode(".jpg", frame, [int(cv2.IMWRITE_JPEG_QUALITY), 70])
            if not encoded:
                continue
            out.write(jpeg.tobytes())
            out.flush()
            last_written = now
except Stop:
    status = 0
except Exception:
    pass
finally:
    if capture is not None:
        capture.release()
sys.exit(status)
)PY");
    return program;
}
