#pragma once

#include "agent/attachments/agent_attachment_source.h"
#include "agent/extraction/agent_document_parser.h"
#include "agent/extraction/agent_pdf_parser.h"

#include <QStringList>
#include <qcoro/qcorotask.h>

// The extensions a user may attach, in the order the file dialog lists them.
const QStringList &agentAttachmentExtensions();

// Turns attached files into message attachments under the per-message limits: images as
// Base64 data, Office documents and PDF files as extracted text, text and source files
// decoded as UTF-8. Files that cannot be taken are skipped with a notice.
class AgentAttachmentReader {
public:
    static constexpr int kMaxAttachments = AgentAttachment::kMaxPerMessage;
    static constexpr int kMaxImages = 4;
    static constexpr qint64 kMaxImageBytes = 10485760;
    static constexpr qint64 kMaxTextBytes = 262144;
    // No accepted file may be larger than this: callers reading from disk need no more.
    static constexpr qint64 kLargestAccepted = AgentDocumentParser::kMaxBytes;

    virtual ~AgentAttachmentReader() = default;

    // The new attachments only, in source order. Only an unexpected parser failure
    // (not a format error) fails the call. Virtual so that callers' failure paths can
    // be driven by a reader that fails.
    virtual QCoro::Task<AgentAttachmentPickResult> read(QList<AgentAttachmentSource> sources,
                                                        QList<AgentAttachment> existing) const;

    static QString tooManyAttachmentsNotice();

private:
    AgentDocumentParser documentParser_;
    AgentPdfParser pdfParser_;
};
