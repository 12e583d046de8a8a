/*
 * Builds one flat image from a build's files: read them all, sort by offset, measure the length,
 * then copy each over a 0xFF background. Reading comes first, so an unreadable file is reported
 * ahead of a bad offset or an overlap.
 */
#include "embedded/flash/firmware_image_merge.h"

#include "common/file_system_exception.h"

#include <QFile>

#include <algorithm>

QString FirmwareImageMergeException::className() const { return QStringLiteral("FirmwareImageMergeException"); }

QString FirmwareImageMergeMessages::negativeOffset(qint64 offset)
{
    return QStringLiteral("镜像偏移不能为负：%1").arg(offset);
}

namespace {

struct PlacedImage {
    qint64 offset;
    QByteArray bytes;
};

QByteArray readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemException::cannotRead(path, file.errorString());
    QByteArray bytes = file.readAll();
    // readAll() hands back what it got before an error, so without this check a partly read file
    // would pass as a whole one.
    if (file.error() != QFileDevice::NoError)
        throw FileSystemException::cannotRead(path, file.errorString());
    return bytes;
}

} // namespace

QByteArray mergeFirmwareArtifacts(const QList<AgentBuildArtifact> &artifacts)
{
    using namespace FirmwareImageMergeMessages;
    if (artifacts.isEmpty())
        throw FirmwareImageMergeException(nothingToMerge);

    QList<PlacedImage> images;
    images.reserve(artifacts.size());
    for (const AgentBuildArtifact &artifact : artifacts)
        images.append(PlacedImage{artifact.offset, readWholeFile(artifact.file)});
    std::stable_sort(images.begin(), images.end(),
                     [](const PlacedImage &a, const PlacedImage &b) { return a.offset < b.offset; });

    // The highest end sets the size: 0x200 bytes at 0x1000 and 0x10 bytes at 0x8000 give 0x8010
    // bytes.
    qint64 length = 0;
    for (const PlacedImage &image : images) {
        if (image.offset < 0)
            throw FirmwareImageMergeException(negativeOffset(image.offset));
        length = std::max(length, image.offset + image.bytes.size());
    }

    QByteArray merged(length, char(0xFF));
    qint64 previousEnd = 0;
    // Sorted order makes one comparison with the previous end enough. After an image ending at
    // 0x1000, the next may start at 0x1000 but not at 0x0FFF.
    for (const PlacedImage &image : images) {
        if (image.offset < previousEnd)
            throw FirmwareImageMergeException(overlapping);
        std::copy(image.bytes.cbegin(), image.bytes.cend(), merged.begin() + image.offset);
        previousEnd = image.offset + image.bytes.size();
    }
    return merged;
}
