#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The centred 256 by 256 square of a picture scaled so its shorter side is 256,
// sampled nearest-neighbour without smoothing.
QImage cropAvatarFrame(const QImage &source);

// Decodes a picture (format told by its content; every frame of an animation) and
// gives the 256 by 256 PNG to upload: a plain PNG for one frame, an animated PNG with
// the source's delays and loop count for several. None when the bytes cannot be
// decoded or exceed the size bounds.
std::optional<QByteArray> avatarPngFromImageBytes(const QByteArray &content);

// The content of a picked file, or none when it is missing or larger than allowed.
std::optional<QByteArray> readPickedImageFile(const QString &path);

// Asks the user for a picture through chooseImage (the platform's file-open dialog,
// giving the chosen file's content or none) and turns it into the avatar PNG. Never
// fails: every problem gives none.
using ImageFileChooser = std::function<QCoro::Task<std::optional<QByteArray>>()>;
QCoro::Task<std::optional<QByteArray>> pickAvatarPng(ImageFileChooser chooseImage);
