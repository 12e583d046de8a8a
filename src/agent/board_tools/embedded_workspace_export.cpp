#include "agent/board_tools/embedded_workspace_export.h"

#include "agent/board_tools/embedded_workspace_zip.h"

QString EmbeddedWorkspaceExport::suggestedFileName(const QString &title, const QDateTime &time)
{
    static const QString reserved = QStringLiteral("\\/:*?\"<>|");
    QString safe = title;
    for (QChar &character : safe) {
        if (character.unicode() < 0x20 || reserved.contains(character))
            character = QLatin1Char('_');
    }
    safe = safe.trimmed();
    if (safe.isEmpty())
        safe = QStringLiteral("orvexcode");
    return safe + QLatin1Char('-') + time.toString(QStringLiteral("yyyyMMdd-HHmm")) + QStringLiteral(".zip");
}

QCoro::Task<qint64> EmbeddedWorkspaceExport::writeZip(QString outputFile, QString rootName, QString folder)
{
    auto writing = EmbeddedWorkspaceZip::write(std::move(outputFile), std::move(rootName), std::move(folder));
    co_return co_await std::move(writing);
}
