/*
 * Builds the file name offered for a project export and hands the packing itself to
 * EmbeddedWorkspaceZip.
 */
#include "agent/board_tools/embedded_workspace_export.h"

#include "agent/board_tools/embedded_workspace_zip.h"

QString EmbeddedWorkspaceExport::suggestedFileName(const QString &title, const QDateTime &time)
{
    static const QString reserved = QStringLiteral("\\/:*?\"<>|");
    QString stem = title;
    for (QChar &c : stem)
        if (c.unicode() < 0x20 || reserved.contains(c))
            c = QLatin1Char('_');
    stem = stem.trimmed();
    if (stem.isEmpty())
        stem = QStringLiteral("orvexcode");
    return stem + QLatin1Char('-') + time.toString(QStringLiteral("yyyyMMdd-HHmm")) + QStringLiteral(".zip");
}

QCoro::Task<qint64> EmbeddedWorkspaceExport::writeZip(QString outputFile, QString rootName, QString folder)
{
    auto writing = EmbeddedWorkspaceZip::write(std::move(outputFile), std::move(rootName), std::move(folder));
    co_return co_await std::move(writing);
}
