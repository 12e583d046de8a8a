/*
 * Asks the user for a file to upload or a place to save a download, in a dialog over the view's
 * window, and connects that choice to the disk. An upload comes back as a name, a size and a
 * factory for chunk readers, so no content is read while picking. Cancelling, a missing dialog or
 * a choice without a local path gives an empty or false result, while failures to read or write
 * the file throw CodeWorkspaceException.
 */
#include "mobile/code/system_mobile_code_file_picker.h"

#include "agent/attachments/quick_file_dialog.h"
#include "code/code_workspace_exception.h"

#include <QFile>
#include <QFileInfo>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSaveFile>
#include <QUrl>

#include <memory>

namespace {

constexpr qint64 kPickedChunkBytes = 256 * 1024;

// Reads the picked file in chunks on each pull; a read failure fails the upload.
SshChunkSource localFileChunks(const QString &path)
{
    // QFile cannot be copied; through the shared pointer, copies of the closure use one open file
    // and one read position.
    auto file = std::make_shared<QFile>(path);
    return [file]() -> QCoro::Task<std::optional<QByteArray>> {
        if (!file->isOpen() && !file->open(QIODevice::ReadOnly))
            throw CodeWorkspaceException(QStringLiteral("无法读取所选文件。"));
        // An empty file ends here on the first pull, without yielding a chunk.
        if (file->atEnd())
            co_return std::nullopt;
        QByteArray chunk = file->read(kPickedChunkBytes);
        if (file->error() != QFileDevice::NoError)
            throw CodeWorkspaceException(QStringLiteral("无法读取所选文件。"));
        co_return chunk;
    };
}

} // namespace

SystemMobileCodeFilePicker::SystemMobileCodeFilePicker(QObject *parent) : MobileCodeFilePicker(parent) {}

void SystemMobileCodeFilePicker::setView(QQuickItem *view)
{
    if (view_ == view)
        return;
    view_ = view;
    Q_EMIT viewChanged();
}

QCoro::Task<std::optional<MobilePickedFile>> SystemMobileCodeFilePicker::pickUpload()
{
    QQmlEngine *engine = view_ ? qmlEngine(view_) : nullptr;
    QuickFileDialog dialog(engine, view_ ? view_->window() : nullptr, "OpenFile");
    if (!dialog.dialog())
        co_return std::nullopt;
    QPointer<SystemMobileCodeFilePicker> self(this);
    if (!co_await dialog.exec() || !self)
        co_return std::nullopt;
    const QString path = dialog.dialog()->property("selectedFile").toUrl().toLocalFile();
    if (path.isEmpty())
        co_return std::nullopt;
    const QFileInfo info(path);
    // Each call of the factory makes a new reader that starts at the first byte.
    co_return MobilePickedFile{info.fileName(), info.size(), [path] { return localFileChunks(path); }};
}

QCoro::Task<bool> SystemMobileCodeFilePicker::saveDownload(QByteArray bytes, QString suggestedName)
{
    QQmlEngine *engine = view_ ? qmlEngine(view_) : nullptr;
    QuickFileDialog dialog(engine, view_ ? view_->window() : nullptr, "SaveFile");
    if (!dialog.dialog())
        co_return false;
    dialog.dialog()->setProperty("selectedFile", QUrl::fromLocalFile(suggestedName));
    QPointer<SystemMobileCodeFilePicker> self(this);
    if (!co_await dialog.exec() || !self)
        co_return false;
    const QString path = dialog.dialog()->property("selectedFile").toUrl().toLocalFile();
    if (path.isEmpty())
        co_return false;
    QSaveFile file(path);
    // Nothing appears at the chosen path before commit(), so a failed open or a short write leaves
    // an existing file there as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw CodeWorkspaceException(QStringLiteral("无法保存到所选位置。"));
    co_return true;
}
