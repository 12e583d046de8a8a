/*
 * Takes one snapshot of the system clipboard and offers either its PNG image or its text, without
 * ever suspending.
 */
#include "agent/attachments/system_agent_clipboard_reader.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QMimeData>

namespace {

const QString kPngFormat = QStringLiteral("image/png");

} // namespace

QCoro::Task<AgentClipboardContent> SystemAgentClipboardReader::read()
{
    AgentClipboardContent content;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        co_return content;
    if (data->hasFormat(kPngFormat)) {
        QByteArray png = data->data(kPngFormat);
        // An empty PNG item falls through to the text.
        if (!png.isEmpty()) {
            // Clipboard data has no file name, so one is made from the current time; its ".png"
            // ending marks the kind.
            content.image = AgentAttachmentSource{
                QStringLiteral("clipboard-") + QString::number(QDateTime::currentMSecsSinceEpoch()) + QStringLiteral(".png"),
                std::move(png)};
            co_return content;
        }
    }
    if (data->hasText())
        content.text = data->text();
    co_return content;
}
