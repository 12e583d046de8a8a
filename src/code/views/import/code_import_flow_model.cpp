/*
 * Turns file URLs into import items and carries each import through one coroutine. importFiles and
 * importDropped wrap their items in a step and hand it to run, which calls choosePolicy first and
 * the step afterwards. Between the two, choosePolicy may wait for answerConflict, which leaves its
 * result in answer_ and wakes it by a signal. The model can be destroyed during a wait, so the
 * coroutines check a QPointer to it before they touch members again.
 */
#include "code/views/import/code_import_flow_model.h"

#include "code/code_workspace_exception.h"
#include "code/code_workspace_importer.h"
#include "code/code_workspace_session.h"
#include "code/views/import/code_import_messages.h"
#include "common/file_system_exception.h"
#include "common/signal_await.h"
#include "ui/controls/orvex_toast_tone.h"
#include "ui/feedback/orvex_toasts.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

QList<QString> localPaths(const QVariantList &urls)
{
    QList<QString> paths;
    for (const QVariant &value : urls) {
        const QUrl url = value.toUrl();
        const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

// A dropped path as the importer takes it: read from disk, a folder with its children
// found by the importer itself on this computer.
CodeDroppedItem droppedPath(const QString &path)
{
    CodeDroppedItem item;
    item.localPath = path;
    // QFileInfo::isDir follows links, so the second test is what keeps a link to a folder from
    // being reported as a folder.
    item.reportedAsFolder = QFileInfo(path).isDir() && !QFileInfo(path).isSymLink();
    item.length = [path] { return QFileInfo(path).size(); };
    // The file is opened when the function is called, not at the drop, hence the copy of the path.
    // A failed open throws, so it can't pass for an empty file.
    item.contents = [path] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw FileSystemException(QStringLiteral("无法读取文件 ") + path, path, file.errorString());
        return file.readAll();
    };
    return item;
}

// Rethrows to sort the failure by type. The pointer must not be null; run calls this only after it
// caught something.
QString runFailureText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CodeWorkspaceException &failure) {
        return failure.message();
    } catch (const FileSystemException &failure) {
        return failure.message();
    } catch (...) {
        return QStringLiteral("读取或传输未完成");
    }
}

} // namespace

CodeImportFlowModel::CodeImportFlowModel(QObject *parent)
    : QObject(parent)
{
}

QObject *CodeImportFlowModel::sessionObject() const { return session_.data(); }

void CodeImportFlowModel::setSessionObject(QObject *session)
{
    // A null or foreign object casts to null, which detaches the current session.
    auto *workspace = qobject_cast<CodeWorkspaceSession *>(session);
    if (workspace == session_)
        return;
    session_ = workspace;
    Q_EMIT changed();
}

void CodeImportFlowModel::importFiles(const QVariantList &urls, const QString &destination)
{
    QList<CodeLocalImportFile> files;
    QStringList names;
    for (const QString &path : localPaths(urls)) {
        const QFileInfo info(path);
        files.append(CodeLocalImportFile{path, info.fileName(), info.size()});
        names.append(info.fileName());
    }
    if (files.isEmpty())
        return;
    // The step outlives this call: run keeps it by value in its coroutine frame, and the lambda
    // holds copies of the list and the destination.
    run(names, destination, [files, destination](CodeWorkspaceImporter &importer, CodeUploadConflictPolicy policy) {
        return importer.importLocalFiles(policy, files, destination);
    });
}

void CodeImportFlowModel::importDropped(const QVariantList &urls, const QString &destination)
{
    QList<CodeDroppedItem> items;
    QStringList names;
    for (const QString &path : localPaths(urls)) {
        items.append(droppedPath(path));
        names.append(CodeWorkspaceImporter::droppedItemName(items.last()));
    }
    // A drop onto a busy session is ignored without a message.
    if (items.isEmpty() || (session_ && session_->busy()))
        return;
    run(names, destination, [items, destination](CodeWorkspaceImporter &importer, CodeUploadConflictPolicy policy) {
        return importer.importDroppedItems(policy, items, destination);
    });
}

void CodeImportFlowModel::answerConflict(const QString &policy)
{
    if (policy == QStringLiteral("replace"))
        answer_ = CodeUploadConflictPolicy::replace;
    else if (policy == QStringLiteral("keepBoth"))
        answer_ = CodeUploadConflictPolicy::keepBoth;
    else
        answer_.reset();
    // Emitted after answer_ is set, because the waiting choosePolicy reads it on waking.
    Q_EMIT conflictAnswered();
}

// Gives reject when no name clashes, the view's choice when some do, and nullopt when the question
// was cancelled or the model is gone. A missing session throws, which run turns into the error
// toast.
QCoro::Task<std::optional<CodeUploadConflictPolicy>> CodeImportFlowModel::choosePolicy(QString destination,
                                                                                       QStringList names)
{
    QPointer<CodeImportFlowModel> self(this);
    QPointer<CodeWorkspaceSession> session = session_;
    if (!session)
        throw CodeWorkspaceException(QStringLiteral("设备工作区尚未连接。"));
    auto inspecting = session->inspectDirectory(destination);
    const QList<CodeWorkspaceEntry> entries = co_await inspecting;
    if (!self)
        co_return std::nullopt;
    QStringList existing;
    for (const CodeWorkspaceEntry &entry : entries)
        existing.append(entry.name);
    const QStringList clashing = CodeImportMessages::conflicts(existing, names);
    if (clashing.isEmpty())
        co_return CodeUploadConflictPolicy::reject;
    answer_.reset();
    // The wait starts once this signal's handlers have returned, so the view has to answer later,
    // not from inside its handler.
    Q_EMIT conflictAsked(CodeImportMessages::conflictQuestion(clashing));
    co_await nextSignal(this, &CodeImportFlowModel::conflictAnswered);
    if (!self)
        co_return std::nullopt;
    co_return std::optional<CodeUploadConflictPolicy>(answer_);
}

QCoro::Task<> CodeImportFlowModel::run(QStringList names, QString destination, ImportStep step)
{
    if (importing_ || !session_)
        co_return;
    QPointer<CodeImportFlowModel> self(this);
    // Set before the first wait, so that a second call made meanwhile returns at once.
    importing_ = true;
    setStatus(QStringLiteral("正在检查目标目录"));
    std::exception_ptr failure;
    try {
        auto choosing = choosePolicy(destination, names);
        const std::optional<CodeUploadConflictPolicy> policy = co_await choosing;
        // Without a policy the import ends with no toast. session_ is tested again because it may
        // have been cleared during the question.
        if (self && policy && session_) {
            CodeWorkspaceImporter importer(*session_, [self](const QString &status) {
                if (self)
                    self->setStatus(status);
            });
            auto importing = step(importer, *policy);
            const CodeWorkspaceImportSummary summary = co_await importing;
            if (self)
                showOrvexToast(CodeImportMessages::summaryText(summary), CodeImportMessages::summaryTone(summary),
                               kSummaryToastMs);
        }
    } catch (...) {
        // Kept for after the try block, so that success, cancellation and failure share the
        // cleanup below.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        showOrvexToast(QStringLiteral("无法上传：") + runFailureText(failure), OrvexToastTone::Error);
    // Cleared before setStatus, whose changed signal announces this property too.
    importing_ = false;
    setStatus(std::nullopt);
}

void CodeImportFlowModel::setStatus(const std::optional<QString> &status)
{
    importStatus_ = status;
    Q_EMIT changed();
}
