/*
 * Reads a PDF into cleaned text with page headings. The coroutine checks size and signature, waits
 * for the PDF runtime to be ready and only then starts readDocument on a worker thread. The worker
 * reports a problem as a value in PdfReading, and the coroutine raises it as a format error once
 * it resumes.
 */
#include "agent/extraction/agent_pdf_parser.h"

#include "agent/records/agent_format_exception.h"
#include "pdf/pdf_engine_error_text.h"
#include "pdf/pdf_runtime.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QRegularExpression>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <optional>

namespace {

// Compared with the runtime's own message in extract, so the two texts must stay identical;
// otherwise a timeout gets the general parse failure prefix.
const QString kEngineTimeout = QStringLiteral("PDF 组件初始化超时，请重新打开 OrvexDeck 后重试。");

// What the worker hands back: the text, or the message of the format error to raise.
struct PdfReading {
    QString text;
    std::optional<QString> failure;
};

// The engine offers one text form per page, in the reading order it works out.
QString pageText(QPdfDocument &document, int page)
{
    return document.getAllText(page).text();
}

PdfReading readDocument(const QByteArray &bytes)
{
    // Declared before the document, so it is destroyed after it; the document reads from this
    // buffer and must not outlive it.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    const QPdfDocument::Error error = document.error();
    if (error == QPdfDocument::Error::IncorrectPassword)
        return {{}, QStringLiteral("PDF 已加密，请先移除密码。")};
    // A document can report no error and still not be ready; that case is shown as an unknown
    // error.
    if (error != QPdfDocument::Error::None || document.status() != QPdfDocument::Status::Ready)
        return {{}, QStringLiteral("PDF 无法读取：") + pdfEngineErrorText(error == QPdfDocument::Error::None ? QPdfDocument::Error::Unknown : error)};

    const int pages = document.pageCount();
    if (pages > AgentPdfParser::kMaxPages)
        return {{}, QStringLiteral("PDF 超过 500 页，请只附加需要分析的部分。")};

    QString output;
    bool cut = false;
    for (int page = 0; page < pages; ++page) {
        const QString cleaned = AgentPdfParser::normalizePageText(pageText(document, page));
        // Pages without text are skipped before the room check, so trailing blank pages never mark
        // the result as cut.
        if (cleaned.isEmpty())
            continue;
        const QString chunk = QStringLiteral("[第 ") + QString::number(page + 1) + QStringLiteral(" 页]\n") + cleaned;
        // Room left after the two line feeds that separate pages. With 262100 characters written
        // it is 262144 - 262100 - 2 = 42, so a chunk of 100 is cut to its first 42, heading
        // included.
        const qsizetype room = AgentPdfParser::kMaxChars - output.size() - (output.isEmpty() ? 0 : 2);
        if (room <= 0) {
            cut = true;
            break;
        }
        if (!output.isEmpty())
            output += QStringLiteral("\n\n");
        if (chunk.size() > room) {
            output += QStringView(chunk).left(room);
            cut = true;
            break;
        }
        output += chunk;
    }
    document.close();

    output = output.trimmed();
    if (output.isEmpty())
        return {{}, QStringLiteral("PDF 中没有可提取的文本；扫描版 PDF 暂不支持 OCR。")};
    if (cut)
        output += QStringLiteral("\n\n[PDF 内容已截断]");
    return {output, std::nullopt};
}

} // namespace

QString AgentPdfParser::normalizePageText(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    QString source = text;
    source.remove(QChar(0));
    // CRLF pairs go first; replacing single CRs before them would turn each pair into two line
    // ends. "a \t b\r\n\r\n\r\nc" ends as "a b", one blank line and "c".
    source.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    source.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList kept;
    for (const QString &raw : source.split(QLatin1Char('\n'))) {
        QString line = raw;
        line.replace(blanks, QStringLiteral(" "));
        line = line.trimmed();
        if (line.isEmpty() && !kept.isEmpty() && kept.last().isEmpty())
            continue;
        kept.append(line);
    }
    return kept.join(QLatin1Char('\n')).trimmed();
}

QCoro::Task<QString> AgentPdfParser::extract(QByteArray bytes, QString name) const
{
    Q_UNUSED(name);
    if (bytes.size() > kMaxBytes)
        throw AgentFormatException(QStringLiteral("PDF 超过 20 MB。"));
    // The signature must be at the very first byte. Both checks run before the engine is started.
    if (!bytes.startsWith("%PDF-"))
        throw AgentFormatException(QStringLiteral("文件不是有效的 PDF。"));
    try {
        co_await ensureOrvexPdfRuntimeInitialized();
    } catch (const PdfRuntimeException &error) {
        // The timeout text already tells the user what to do, so it passes without a prefix.
        if (error.message() == kEngineTimeout)
            throw AgentFormatException(error.message());
        throw AgentFormatException(QStringLiteral("PDF 解析失败：") + error.toString());
    } catch (const OrvexException &error) {
        throw AgentFormatException(QStringLiteral("PDF 解析失败：") + error.toString());
    } catch (const std::exception &) {
        throw AgentFormatException(QStringLiteral("PDF 解析失败：PDF 组件启动失败。"));
    }
    QFuture<PdfReading> reading = QtConcurrent::run(readDocument, bytes);
    const PdfReading result = co_await reading;
    if (result.failure)
        throw AgentFormatException(*result.failure);
    co_return result.text;
}
