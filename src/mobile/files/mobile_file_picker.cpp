/*
 * Lets the user pick a file to upload or a place to save a download, through Qt's file dialogs. An
 * upload pick waits for the dialog, checks that the path can be read and returns a description of
 * the file; the content is opened only when the transfer calls `open`. A save proposes a cleaned
 * name in the download folder and writes to the path the user settled on. Unless an override is
 * set, each request for a picker makes a new one.
 */
#include "mobile/files/mobile_file_picker.h"

#include "agent/attachments/quick_file_dialog.h"
#include "code/code_local_download.h"
#include "device_tools/ssh/ssh_exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QUrl>
#include <QWindow>

namespace {

std::shared_ptr<MobileFilePicker> &pickerOverride()
{
    static std::shared_ptr<MobileFilePicker> picker;
    return picker;
}

SftpConnectionException unreadablePick()
{
    return SftpConnectionException(QStringLiteral("无法读取所选文件。"));
}

// The next piece of a picked file; a plain coroutine, so the file is held by its frame.
QCoro::Task<std::optional<QByteArray>> readPickedChunk(std::shared_ptr<QFile> file)
{
    const QByteArray chunk = file->read(SystemMobileFilePicker::kChunkBytes);
    // read() gives an empty array both at the end of the file and on an error; error() tells the
    // two apart. An empty optional marks the end.
    if (chunk.isEmpty()) {
        if (file->error() != QFileDevice::NoError)
            throw unreadablePick();
        co_return std::nullopt;
    }
    co_return chunk;
}

} // namespace

namespace MobileFilePickers {

void setOverride(std::shared_ptr<MobileFilePicker> picker)
{
    pickerOverride() = std::move(picker);
}

std::shared_ptr<MobileFilePicker> forEngine(QQmlEngine *engine, QWindow *window)
{
    if (pickerOverride())
        return pickerOverride();
    return std::make_shared<SystemMobileFilePicker>(engine, window);
}

} // namespace MobileFilePickers

// Both pointers are kept without ownership and must still be valid when a dialog is opened.
SystemMobileFilePicker::SystemMobileFilePicker(QQmlEngine *engine, QWindow *window) : engine_(engine), window_(window) {}

MobilePickedFile SystemMobileFilePicker::localFile(const QString &path)
{
    MobilePickedFile picked;
    picked.name = QFileInfo(path).fileName();
    // The size is taken once, at the time of the pick, and is not updated if the file changes
    // later.
    picked.size = QFileInfo(path).size();
    picked.open = [path]() -> SshChunkSource {
        // Each call of `open` makes its own QFile, so it starts again from the first byte.
        auto file = std::make_shared<QFile>(path);
        if (!file->open(QIODevice::ReadOnly))
            throw unreadablePick();
        // The source shares ownership of the file, and each call goes on where the last one
        // stopped: 600 KiB come as 256, 256 and 88 KiB, then the end.
        return [file] { return readPickedChunk(file); };
    };
    return picked;
}

QCoro::Task<std::optional<MobilePickedFile>> SystemMobileFilePicker::pickUpload()
{
    // A local of the coroutine, so the dialog stays alive in its frame while the user chooses.
    QuickFileDialog dialog(engine_, window_, "OpenFile");
    if (!dialog.dialog())
        throw unreadablePick();
    dialog.dialog()->setProperty("title", QStringLiteral("选择要上传的文件"));
    auto choosing = dialog.exec();
    if (!co_await std::move(choosing))
        co_return std::nullopt;
    const QString path = dialog.dialog()->property("selectedFile").toUrl().toLocalFile();
    if (path.isEmpty())
        co_return std::nullopt;
    // Tested here so that an unreadable file is reported before a transfer begins.
    if (!QFileInfo(path).isReadable())
        throw unreadablePick();
    co_return localFile(path);
}

QCoro::Task<bool> SystemMobileFilePicker::saveDownload(QByteArray bytes, QString suggestedName)
{
    QuickFileDialog dialog(engine_, window_, "SaveFile");
    if (!dialog.dialog())
        co_return false;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    dialog.dialog()->setProperty("title", QStringLiteral("保存文件"));
    dialog.dialog()->setProperty("currentFolder", QUrl::fromLocalFile(folder));
    // The proposed name goes through codeSafeLocalDownloadName before it is joined to a local
    // folder.
    dialog.dialog()->setProperty("selectedFile",
                                 QUrl::fromLocalFile(QDir(folder).filePath(codeSafeLocalDownloadName(suggestedName))));
    auto choosing = dialog.exec();
    if (!co_await std::move(choosing))
        co_return false;
    const QString path = dialog.dialog()->property("selectedFile").toUrl().toLocalFile();
    if (path.isEmpty())
        co_return false;
    // Beside the chosen file first, then renamed over it: a failed write keeps the old one.
    CodeLocalFiles::writeFileAtomically(path, bytes);
    co_return true;
}
