/*
 * Holds the Python source of a dataset episode preview and builds the argument list that starts
 * it. Inside the program a daemon thread turns standard-input lines into changes of a control
 * record, while the main loop reads that record under the same lock and picks the next frame
 * index. A picture is encoded before its marker is written, so a failed encode leaves no marker
 * without a JPEG, and the n-th marker belongs to the n-th picture. Dataset, camera, empty and
 * frame failures all end through one helper that writes the error marker and then exits.
 */
#include "lerobot/commands/lerobot_dataset_preview_program.h"

// A seek is swapped for None when taken, so it draws one frame even while paused; the index
// advances only when playing. Start and seek are clamped: with 300 frames, start 900 becomes 299.
// The wait is 1 / min(fps, 10), so 30 fps sleeps 0.1 s and 5 fps 0.2 s, on top of decoding.
// Non-uint8 images with a maximum up to 1.5 count as 0 to 1 and are scaled by 255; a 1280x720
// picture shrinks to 720x405. End of input also stops the loop, so the caller must keep that pipe
// open.
const QString &leRobotDatasetPreviewProgram()
{
    // The reader thread is a daemon so a closed pipe never keeps the program alive; the
    // control record is shared with it under one lock.
    static const QString program = QStringLiteral(R"PY(import json, sys, threading, time
import cv2
import numpy as np

def marker(name, payload):
    sys.stderr.write(name + json.dumps(payload, separators=(",", ":")) + "\n")
    sys.stderr.flush()

def fail(code, status):
    marker("ORVEXDECK_DATASET_PREVIEW_ERROR=", {"code": code})
    sys.exit(status)

repo_id, root, episode, requested, start = sys.argv[1:6]
try:
    from lerobot.datasets.lerobot_dataset import LeRobotDataset
    dataset = LeRobotDataset(repo_id, episodes=[int(episode)], root=root or None, video_backend="pyav")
except Exception:
    fail("dataset", 2)
keys = list(dataset.meta.camera_keys)
if not keys:
    fail("camera", 3)
camera = requested.strip() if requested.strip() in keys else keys[0]
total = len(dataset)
if total <= 0:
    fail("empty", 4)
fps = max(1, int(round(float(dataset.fps))))
marker("ORVEXDECK_DATASET_PREVIEW_METADATA=",
       {"totalFrames": total, "fps": fps, "cameraKeys": keys, "selectedCamera": camera})
try:
    first = int(start)
except ValueError:
    first = 0
first = min(max(first, 0), total - 1)
lock = threading.Lock()
control = {"paused": False, "stopped": False, "seek": first}

def read_controls():
    for raw in sys.stdin:
        words = raw.strip().lower().split()
        if not words:
            continue
        with lock:
            if words[0] == "pause":
                control["paused"] = True
            elif words[0] == "play":
                control["paused"] = False
            elif words[0] == "seek" and len(words) == 2:
                try:
                    control["seek"] = min(max(int(words[1]), 0), total - 1)
                except ValueError:
                    pass
            elif words[0] == "stop":
                control["stopped"] = True
                return
    # The owner closed its end (or is gone): nobody will ever read another frame.
    with lock:
        control["stopped"] = True

threading.Thread(target=read_controls, daemon=True).start()

def values(sample, key):
    value = sample.get(key)
    if value is None:
        return []
    if hasattr(value, "detach"):
        value = value.detach().cpu().numpy()
    return [round(float(v), 4) for v in np.asarray(value).reshape(-1)]

def jpeg(image):
    if hasattr(image, "detach"):
        image = image.detach().cpu().numpy()
    image = np.asarray(image)
    if image.ndim == 3 and image.shape[0] in (1, 3, 4):
        image = np.transpose(image, (1, 2, 0))
    if image.dtype != np.uint8:
        scale = 255.0 if image.size and float(image.max()) <= 1.5 else 1.0
        image = np.clip(image * scale, 0, 255).astype(np.uint8)
    if image.ndim == 2:
        image = cv2.cvtColor(image, cv2.COLOR_GRAY2BGR)
    elif image.shape[2] == 1:
        image = cv2.cvtColor(image[:, :, 0], cv2.COLOR_GRAY2BGR)
    elif image.shape[2] == 4:
        image = cv2.cvtColor(image, cv2.COLOR_RGBA2BGR)
    else:
        image = cv2.cvtColor(image, cv2.COLOR_RGB2BGR)
    height, width = image.shape[:2]
    if width > 720:
        image = cv2.resize(image, (720, max(1, int(height * 720 / width))))
    ok, encoded = cv2.imencode(".jpg", image, [int(cv2.IMWRITE_JPEG_QUALITY), 78])
    if not ok:
        raise RuntimeError("encoding failed")
    return encoded.tobytes()

pause = 1.0 / min(fps, 10)
index = first
while True:
    with lock:
        if control["stopped"]:
            break
        seek, control["seek"] = control["seek"], None
        paused = control["paused"]
    if seek is not None:
        index = seek
    elif paused:
        time.sleep(0.05)
        continue
    try:
        sample = dataset[index]
        picture = jpeg(sample[camera])
        marker("ORVEXDECK_DATASET_PREVIEW_FRAME=",
               {"index": index, "state": values(sample, "observation.state"), "action": values(sample, "action")})
        sys.stdout.buffer.write(picture)
        sys.stdout.buffer.flush()
    except Exception:
        fail("frame", 5)
    if not paused:
        index = (index + 1) % total
    time.sleep(pause)
sys.exit(0)
)PY");
    return program;
}

QStringList leRobotDatasetPreviewArguments(const QString &repoId, const QString &datasetFolder, int episode,
                                           const QString &camera, qint64 startFrame)
{
    // With "-c" Python puts "-c" in sys.argv[0], so these five values land in sys.argv[1:6] and
    // are unpacked in this order. An empty camera or folder must still be passed as its own
    // argument, or the unpacking fails. An empty folder becomes None, and an unknown camera falls
    // back to the dataset's first key.
    return {QStringLiteral("-u"), QStringLiteral("-c"), leRobotDatasetPreviewProgram(), repoId, datasetFolder,
            QString::number(episode), camera, QString::number(startFrame)};
}
