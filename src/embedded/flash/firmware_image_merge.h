#pragma once

#include "common/orvex_exception.h"
#include "embedded/flash/agent_build_artifact.h"

#include <QByteArray>
#include <QList>

// A set of images that cannot be joined into one flat image.
class FirmwareImageMergeException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};

// Joins the images of a build into one flat image that starts at address 0 and can be
// written there by any flashing tool: each image at its offset, 0xFF everywhere else.
// Reads the files synchronously. Throws FirmwareImageMergeException for an empty list,
// a negative offset or overlapping images, and FileSystemException for a file that
// cannot be read.
QByteArray mergeFirmwareArtifacts(const QList<AgentBuildArtifact> &artifacts);

namespace FirmwareImageMergeMessages {
inline const QString nothingToMerge = QStringLiteral("没有可合并的镜像。");
inline const QString overlapping = QStringLiteral("镜像互相重叠，无法合并。");
// "镜像偏移不能为负：{offset}"
QString negativeOffset(qint64 offset);
} // namespace FirmwareImageMergeMessages
