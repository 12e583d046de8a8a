/*
 * Turns script output that arrives in arbitrary pieces into progress events. feed() appends to a
 * buffer that lasts between calls and handles each line once its newline is there. Two markers
 * produce events; the others set flags that the caller reads afterwards.
 */
#include "workbench/remote_desktop/remote_desktop_marker_parser.h"

namespace {
const QString kMarkerPrefix = QStringLiteral("ODRD:");
}

QList<RemoteDesktopProgress> RemoteDesktopMarkerParser::feed(const QString &text)
{
    QList<RemoteDesktopProgress> events;
    pending_ += text;
    qsizetype end;
    // "ODRD:inst" yields nothing and stays in pending_; a following "alling\n" completes the line
    // and yields the installing event. Trimming also lets lines ending in "\r\n" match.
    while ((end = pending_.indexOf(QLatin1Char('\n'))) >= 0) {
        const QString line = pending_.left(end).trimmed();
        pending_.remove(0, end + 1);
        if (!line.startsWith(kMarkerPrefix))
            continue;
        const QString word = line.mid(kMarkerPrefix.size());
        if (word == QLatin1String("installing"))
            events.append({RemoteDesktopStage::installing, RemoteDesktopMessages::kInstalling});
        else if (word == QLatin1String("starting"))
            events.append({RemoteDesktopStage::starting, RemoteDesktopMessages::kStarting});
        else if (word == QLatin1String("diag"))
            inDiagnostics_ = true;
        else if (word == QLatin1String("enddiag"))
            inDiagnostics_ = false;
        else if (word == QLatin1String("ready"))
            sawReady_ = true;
    }
    return events;
}
