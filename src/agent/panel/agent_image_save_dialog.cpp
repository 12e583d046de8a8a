/*
 * Chooses between a replacement save dialog and a new Qt Quick one, and runs the latter as a
 * coroutine that ends with a local path or none.
 */
#include "agent/panel/agent_image_save_dialog.h"

#include "agent/attachments/quick_file_dialog.h"

#include <QDir>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QUrl>
#include <QWindow>

namespace {

std::shared_ptr<AgentImageSaveDialog> &overrideDialog()
{
    // One slot for the whole process, made on first use; both functions below go through it.
    static std::shared_ptr<AgentImageSaveDialog> dialog;
    return dialog;
}

} // namespace

namespace AgentImageSaveDialogs {

void setOverride(std::shared_ptr<AgentImageSaveDialog> dialog)
{
    // A null pointer empties the slot, so forEngine() makes Quick dialogs again.
    overrideDialog() = std::move(dialog);
}

std::shared_ptr<AgentImageSaveDialog> forEngine(QQmlEngine *engine, QWindow *window)
{
    if (overrideDialog())
        return overrideDialog();
    return std::make_shared<QuickAgentImageSaveDialog>(engine, window);
}

} // namespace AgentImageSaveDialogs

QuickAgentImageSaveDialog::QuickAgentImageSaveDialog(QQmlEngine *engine, QWindow *parentWindow)
    : engine_(engine), parentWindow_(parentWindow)
{
}

QCoro::Task<std::optional<QString>> QuickAgentImageSaveDialog::chooseSavePath(QString title, QString suggestedName,
                                                                              QString extension)
{
    // Engine and window are held by QPointer: if either was destroyed since construction, null is
    // passed on here.
    QuickFileDialog dialog(engine_.data(), parentWindow_.data(), "SaveFile");
    // A dialog that could not be made gives the same result as a cancelled one.
    if (!dialog.dialog())
        co_return std::nullopt;
    dialog.dialog()->setProperty("title", title);
    // The extension comes without its dot: "png" gives the filter "*.png".
    dialog.dialog()->setProperty("nameFilters", QStringList{QStringLiteral("*.") + extension});
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    dialog.dialog()->setProperty("currentFolder", QUrl::fromLocalFile(folder));
    dialog.dialog()->setProperty("selectedFile", QUrl::fromLocalFile(QDir(folder).filePath(suggestedName)));
    if (!co_await dialog.exec())
        co_return std::nullopt;
    const QString path = dialog.dialog()->property("selectedFile").toUrl().toLocalFile();
    // toLocalFile() is empty for an address that is not a local file, so such a choice counts as
    // none.
    if (path.isEmpty())
        co_return std::nullopt;
    co_return path;
}
