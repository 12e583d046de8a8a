#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

// Plain text of a PDF file for the model, page by page, each page introduced by a
// "[第 N 页]" line. No OCR: a document without a text layer is refused.
class AgentPdfParser {
public:
    static constexpr qint64 kMaxBytes = 20971520;
    static constexpr int kMaxPages = 500;
    static constexpr qsizetype kMaxChars = 262144;

    // Throws AgentFormatException with a complete user-facing message. The document is
    // opened and read on a worker thread; the name does not change the result.
    QCoro::Task<QString> extract(QByteArray bytes, QString name) const;

    // One page's text cleaned: no NULs, LF line ends, runs of spaces and tabs as one
    // space, lines trimmed, runs of blank lines as one, the whole trimmed.
    static QString normalizePageText(const QString &text);
};
