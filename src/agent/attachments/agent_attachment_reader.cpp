/*
 * Turns picked files into message attachments while enforcing limits on count, type and size. Each
 * source is handled by its extension, in order: images are kept as Base64, Office documents are
 * extracted on a worker thread, PDFs are awaited from their parser, and other listed files are
 * read as UTF-8 text. A file that breaks a rule is skipped with a notice and the remaining files
 * are still processed.
 */
#include "agent/attachments/agent_attachment_reader.h"

#include "agent/records/agent_date_time.h"
#include "agent/records/agent_format_exception.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <exception>

namespace {

using MimeTable = QList<std::pair<QStringList, QString>>;

// read consults this table before agentAttachmentExtensions, so an entry here is enough to make a
// file an image attachment. The two lists are separate and have to be kept in step by hand.
const MimeTable kImageTypes = {
    {{QStringLiteral("jpg"), QStringLiteral("jpeg")}, QStringLiteral("image/jpeg")},
    {{QStringLiteral("webp")}, QStringLiteral("image/webp")},
    {{QStringLiteral("gif")}, QStringLiteral("image/gif")},
    {{QStringLiteral("png")}, QStringLiteral("image/png")},
};

const MimeTable kDocumentTypes = {
    {{QStringLiteral("docx")}, QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")},
    {{QStringLiteral("pptx")}, QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.presentation")},
    {{QStringLiteral("xlsx")}, QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")},
};

// Text files not listed here are "text/plain".
const MimeTable kTextTypes = {
    {{QStringLiteral("md"), QStringLiteral("markdown")}, QStringLiteral("text/markdown")},
    {{QStringLiteral("csv")}, QStringLiteral("text/csv")},
    {{QStringLiteral("json"), QStringLiteral("jsonl")}, QStringLiteral("application/json")},
    {{QStringLiteral("xml")}, QStringLiteral("application/xml")},
    {{QStringLiteral("html"), QStringLiteral("htm")}, QStringLiteral("text/html")},
    {{QStringLiteral("css")}, QStringLiteral("text/css")},
    {{QStringLiteral("js"), QStringLiteral("jsx"), QStringLiteral("ts"), QStringLiteral("tsx")}, QStringLiteral("text/javascript")},
    {{QStringLiteral("yaml"), QStringLiteral("yml")}, QStringLiteral("text/yaml")},
};

// An empty result means that no row holds the extension; read relies on this to move on to the
// next kind of file.
QString mimeTypeIn(const MimeTable &table, const QString &extension)
{
    for (const auto &[extensions, mimeType] : table) {
        if (extensions.contains(extension))
            return mimeType;
    }
    return {};
}

// Office extraction blocks on libarchive and the XML parser: it runs on a worker and
// hands back either the text or the format error's message.
struct DocumentOutcome {
    // Meaningful only when both error fields are unset. An empty text is not treated as a failure.
    QString text;
    std::optional<QString> formatError;
    // Anything but a format error. read rethrows it, which ends the whole read instead of skipping
    // one file.
    std::exception_ptr otherError;
};

DocumentOutcome extractDocument(const AgentDocumentParser &parser, const QByteArray &bytes, const QString &name)
{
    try {
        return {parser.extract(bytes, name), std::nullopt, nullptr};
    } catch (const AgentFormatException &error) {
        return {{}, error.message(), nullptr};
    } catch (...) {
        return {{}, std::nullopt, std::current_exception()};
    }
}

} // namespace

// For read this list is the gate for text files: an extension found here that is not an image,
// Office or PDF type is read as text, and one found nowhere is refused as unsupported.
const QStringList &agentAttachmentExtensions()
{
    static const QStringList extensions = {
        QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("webp"),
        QStringLiteral("gif"), QStringLiteral("docx"), QStringLiteral("pptx"), QStringLiteral("xlsx"),
        QStringLiteral("pdf"), QStringLiteral("txt"), QStringLiteral("md"), QStringLiteral("markdown"),
        QStringLiteral("csv"), QStringLiteral("json"), QStringLiteral("jsonl"), QStringLiteral("yaml"),
        QStringLiteral("yml"), QStringLiteral("xml"), QStringLiteral("html"), QStringLiteral("htm"),
        QStringLiteral("css"), QStringLiteral("js"), QStringLiteral("jsx"), QStringLiteral("ts"),
        QStringLiteral("tsx"), QStringLiteral("py"), QStringLiteral("java"), QStringLiteral("c"),
        QStringLiteral("cc"), QStringLiteral("cpp"), QStringLiteral("h"), QStringLiteral("hpp"),
        QStringLiteral("cs"), QStringLiteral("go"), QStringLiteral("rs"), QStringLiteral("php"),
        QStringLiteral("rb"), QStringLiteral("swift"), QStringLiteral("kt"), QStringLiteral("kts"),
        QStringLiteral("dart"), QStringLiteral("sh"), QStringLiteral("bash"), QStringLiteral("zsh"),
        QStringLiteral("ps1"), QStringLiteral("bat"), QStringLiteral("cmd"), QStringLiteral("sql"),
        QStringLiteral("toml"), QStringLiteral("ini"), QStringLiteral("env"), QStringLiteral("log"),
    };
    return extensions;
}

QString AgentAttachmentReader::tooManyAttachmentsNotice() { return QStringLiteral("最多添加 8 个附件。"); }

// Both lists are taken by value, so they live in the coroutine across its suspensions. The reader
// itself must stay alive until the task ends, because its parsers are used after a suspension too.
QCoro::Task<AgentAttachmentPickResult> AgentAttachmentReader::read(QList<AgentAttachmentSource> sources,
                                                                   QList<AgentAttachment> existing) const
{
    AgentAttachmentPickResult result;
    const qsizetype n = existing.size();
    if (n >= kMaxAttachments) {
        result.notice = tooManyAttachmentsNotice();
        co_return result;
    }
    // Only the first problem is reported. When too many files were picked and one of them is also
    // too large, the notice about the count is the one that remains.
    const auto note = [&result](const QString &notice) {
        if (!result.notice)
            result.notice = notice;
    };
    // n is below the limit here, so there is room for at least one file. With 6 existing
    // attachments and 5 sources, the first 2 are kept and 3 are dropped unseen; if one of the 2 is
    // rejected later, no dropped file takes its place.
    if (sources.size() > kMaxAttachments - n) {
        sources.resize(kMaxAttachments - n);
        note(tooManyAttachmentsNotice());
    }
    // Images already attached count towards the image limit as well.
    qsizetype images = std::count_if(existing.cbegin(), existing.cend(),
                                     [](const AgentAttachment &item) { return item.kind == AgentAttachmentKind::image; });

    for (qsizetype j = 0; j < sources.size(); ++j) {
        // The reference stays valid over the co_awaits below because sources is not resized inside
        // the loop.
        const AgentAttachmentSource &source = sources.at(j);
        const QString extension = AgentDocumentParser::extensionOf(source.name);
        AgentAttachment attachment;
        // The position n + j keeps ids apart when two files get the same microsecond. With 2
        // existing attachments the suffixes start at 2, and skipped files leave gaps.
        attachment.id = QStringLiteral("attachment-") + QString::number(AgentDateTime::now().microsecondsSinceEpoch())
            + QLatin1Char('-') + QString::number(n + j);
        attachment.name = source.name;
        attachment.size = source.bytes.size();

        if (const QString imageType = mimeTypeIn(kImageTypes, extension); !imageType.isEmpty()) {
            if (images >= kMaxImages) {
                note(QStringLiteral("最多添加 4 张图片。"));
                continue;
            }
            // The limit applies to the raw bytes; the Base64 text stored below is about a third
            // longer.
            if (source.bytes.size() > kMaxImageBytes) {
                note(source.name + QStringLiteral(" 超过 10 MB。"));
                continue;
            }
            attachment.kind = AgentAttachmentKind::image;
            attachment.mimeType = imageType;
            attachment.base64Data = source.bytes.toBase64();
            // Counted only after both checks, so a rejected image does not use up a place.
            ++images;
        } else if (const QString documentType = mimeTypeIn(kDocumentTypes, extension); !documentType.isEmpty()) {
            // QtConcurrent::run copies its arguments, so the worker does not depend on this
            // coroutine's frame.
            QFuture<DocumentOutcome> extraction = QtConcurrent::run(extractDocument, documentParser_, source.bytes, source.name);
            const DocumentOutcome outcome = co_await extraction;
            if (outcome.otherError)
                std::rethrow_exception(outcome.otherError);
            if (outcome.formatError) {
                note(source.name + QLatin1Char(' ') + *outcome.formatError);
                continue;
            }
            attachment.mimeType = documentType;
            attachment.text = outcome.text;
        } else if (extension == QLatin1String("pdf")) {
            std::optional<QString> text;
            // Only a format error becomes a notice; any other exception leaves the coroutine and
            // reaches its awaiter.
            try {
                QCoro::Task<QString> extraction = pdfParser_.extract(source.bytes, source.name);
                text = co_await std::move(extraction);
            } catch (const AgentFormatException &error) {
                note(source.name + QLatin1Char(' ') + error.message());
                continue;
            }
            attachment.mimeType = QStringLiteral("application/pdf");
            attachment.text = *text;
        } else if (agentAttachmentExtensions().contains(extension)) {
            if (source.bytes.size() > kMaxTextBytes) {
                note(source.name + QStringLiteral(" 超过 256 KB，请只附加需要分析的代码或文本。"));
                continue;
            }
            // The extension does not prove that the content is text, and a zero byte points to
            // binary data. This also refuses UTF-16 text with Latin letters, where every second
            // byte is zero.
            if (source.bytes.contains('\0')) {
                note(source.name + QStringLiteral(" 不是可读取的文本文件。"));
                continue;
            }
            attachment.mimeType = mimeTypeIn(kTextTypes, extension);
            if (attachment.mimeType.isEmpty())
                attachment.mimeType = QStringLiteral("text/plain");
            // Invalid UTF-8 does not fail here; the bad bytes become replacement characters.
            attachment.text = QString::fromUtf8(source.bytes);
        } else {
            note(source.name + QStringLiteral(" 的文件类型暂不支持。"));
            continue;
        }
        result.attachments.append(std::move(attachment));
    }
    co_return result;
}
