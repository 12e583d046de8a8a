/*
 * Extracts an office document's text and publishes it, or a failure sentence in its place. begin()
 * and documentChanged() both lead to extract(), which announces the pending state, runs
 * extractNow() in place or on a worker, and leaves the result to apply(). generation_ ties a
 * worker's result to the request that started it.
 */
#include "code/preview/code_office_preview_model.h"

#include "agent/extraction/agent_document_parser.h"
#include "agent/records/agent_format_exception.h"
#include "code/preview/code_preview_texts.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

CodeOfficePreviewModel::CodeOfficePreviewModel(QObject *parent)
    : CodePreviewSource(parent)
{
}

QString CodeOfficePreviewModel::sizeText() const { return codePreviewBytesText(bytes_.size()); }

QString CodeOfficePreviewModel::iconName() const { return codeOfficeIconName(fileName()); }

// Lower-casing first makes "A.XLSX" count as a spreadsheet too.
bool CodeOfficePreviewModel::monospace() const { return fileName().toLower().endsWith(QStringLiteral(".xlsx")); }

void CodeOfficePreviewModel::begin()
{
    const auto opened = document();
    extract(opened && opened->bytes ? *opened->bytes : QByteArray());
}

void CodeOfficePreviewModel::documentChanged()
{
    const auto opened = document();
    // When the document or its bytes are gone, the text extracted last stays.
    if (!opened || !opened->bytes)
        return;
    // A buffer read anew is another buffer, even with the same contents.
    if (opened->bytes->constData() != bytes_.constData())
        extract(*opened->bytes);
}

CodeOfficePreviewModel::Extraction CodeOfficePreviewModel::extractNow(const QByteArray &bytes, const QString &fileName)
{
    // Exceptions become a value here, so the direct call and the worker deliver failures to
    // apply() in the same way.
    try {
        return {AgentDocumentParser().extract(bytes, fileName), std::nullopt};
    } catch (const AgentFormatException &error) {
        return {{}, error.message() + QStringLiteral(" 请下载到本机后检查原文件。")};
    } catch (...) {
        return {{}, QStringLiteral("文档结构无法读取。 请下载到本机后检查原文件。")};
    }
}

QCoro::Task<> CodeOfficePreviewModel::extract(QByteArray bytes)
{
    const quint64 generation = ++generation_;
    // Holding the buffer keeps its address occupied, so documentChanged() can tell a new buffer
    // from this one by comparing pointers.
    bytes_ = bytes;
    pending_ = true;
    Q_EMIT stateChanged();
    const QString name = fileName();
    // Exactly 1048576 bytes still run in place; one byte more goes to the worker.
    if (bytes.size() <= kWorkerThreshold) {
        offThread_ = false;
        apply(extractNow(bytes, name));
        co_return;
    }
    offThread_ = true;
    QPointer<CodeOfficePreviewModel> self(this);
    auto extracting = [bytes, name] { return extractNow(bytes, name); };
    QFuture<Extraction> running = QtConcurrent::run(extracting);
    const Extraction result = co_await running;
    // self comes first, since generation_ belongs to an object that may be gone. A differing
    // number means a later extract() has taken over, and its result is the one to show.
    if (self && generation_ == generation)
        apply(result);
}

void CodeOfficePreviewModel::apply(const Extraction &result)
{
    pending_ = false;
    text_ = result.text;
    errorText_ = result.failure.value_or(QString());
    Q_EMIT stateChanged();
}
