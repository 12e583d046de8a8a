/*
 * Runs one pick from start to end: checks the attachment limit, shows the dialog, collects the
 * bytes of the chosen files one after another and passes them to the attachment reader. A file
 * that cannot be read is left out while the others go on, and the first such failure becomes the
 * notice.
 */
#include "agent/attachments/system_agent_attachment_picker.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace {

std::optional<QByteArray> readFromDisk(const QString &path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.read(limit);
    // An empty file also gives an empty array, so the error state, not the size, tells a failed
    // read.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

} // namespace

SystemAgentAttachmentPicker::SystemAgentAttachmentPicker(std::shared_ptr<AgentFileOpenDialog> dialog)
    : dialog_(std::move(dialog))
{
}

QCoro::Task<std::optional<QByteArray>> SystemAgentAttachmentPicker::readBytes(AgentPickedFile file)
{
    if (file.bytes)
        co_return std::optional<QByteArray>(*file.bytes);
    if (file.path.isEmpty())
        co_return std::nullopt;
    // Runs on a pool thread, so a slow disk does not block the caller's thread.
    QFuture<std::optional<QByteArray>> reading =
        QtConcurrent::run(readFromDisk, file.path, AgentAttachmentReader::kLargestAccepted + 1);
    co_return co_await reading;
}

QCoro::Task<AgentAttachmentPickResult> SystemAgentAttachmentPicker::pick(QList<AgentAttachment> existing)
{
    // Checked before the dialog opens, so the user is not asked to choose files that could not be
    // added.
    if (existing.size() >= AgentAttachmentReader::kMaxAttachments)
        co_return AgentAttachmentPickResult{{}, AgentAttachmentReader::tooManyAttachmentsNotice()};
    const std::shared_ptr<AgentFileOpenDialog> dialog = dialog_;
    QCoro::Task<QList<AgentPickedFile>> opening = dialog->open(agentAttachmentExtensions());
    const QList<AgentPickedFile> chosen = co_await std::move(opening);
    if (chosen.isEmpty())
        co_return AgentAttachmentPickResult{};

    std::optional<QString> readFailure;
    QList<AgentAttachmentSource> sources;
    for (const AgentPickedFile &file : chosen) {
        QCoro::Task<std::optional<QByteArray>> reading = readBytes(file);
        std::optional<QByteArray> bytes = co_await std::move(reading);
        if (!bytes) {
            if (!readFailure)
                readFailure = file.name + QStringLiteral(" 读取失败。");
            continue;
        }
        sources.append({file.name, std::move(*bytes)});
    }
    QCoro::Task<AgentAttachmentPickResult> reading = reader_.read(sources, existing);
    AgentAttachmentPickResult result = co_await std::move(reading);
    // There is room for one notice, and a read failure takes the place of the reader's own.
    if (readFailure)
        result.notice = readFailure;
    co_return result;
}
