#include "agent/panel/agent_image_save_dialog.h"

#include "agent/attachments/quick_dialog_signal.h"
#include "common/signal_await.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QUrl>
#include <QWindow>

namespace {

const QByteArray kSaveDialogSource =
    "import QtQuick\nimport QtQuick.Dialogs\nFileDialog { fileMode: FileDialog.SaveFile }\n";

std::shared_ptr<AgentImageSaveDialog> &overrideDialog()
{
    static std::shared_ptr<AgentImageSaveDialog> dialog;
    return dialog;
}

} // namespace

namespace AgentImageSaveDialogs {

void setOverride(std::shared_ptr<AgentImageSaveDialog> dialog)
{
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

void QuickAgentImageSaveDialog::onAccepted()
{
    accepted_ = true;
    Q_EMIT closed();
}

void QuickAgentImageSaveDialog::onRejected()
{
    accepted_ = false;
    Q_EMIT closed();
}

QCoro::Task<std::optional<QString>> QuickAgentImageSaveDialog::chooseSavePath(QString title, QString suggestedName,
                                                                              QString extension)
{
    if (!engine_)
        co_return std::nullopt;
    QQmlComponent component(engine_.data());
    component.setData(kSaveDialogSource, QUrl());
    std::unique_ptr<QObject> dialog(component.create());
    if (!dialog)
        co_return std::nullopt;
    dialog->setProperty("title", title);
    dialog->setProperty("nameFilters", QStringList{QStringLiteral("*.") + extension});
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(folder));
    dialog->setProperty("selectedFile", QUrl::fromLocalFile(QDir(folder).filePath(suggestedName)));
    if (parentWindow_)
        dialog->setProperty("parentWindow", QVariant::fromValue(parentWindow_.data()));
    connectQuickDialogSignal(dialog.get(), "accepted()", this, "onAccepted()");
    connectQuickDialogSignal(dialog.get(), "rejected()", this, "onRejected()");
    QPointer<QuickAgentImageSaveDialog> self(this);
    accepted_ = false;
    QMetaObject::invokeMethod(dialog.get(), "open");
    co_await nextSignal(this, &QuickAgentImageSaveDialog::closed);
    if (!self || !accepted_)
        co_return std::nullopt;
    const QString path = dialog->property("selectedFile").toUrl().toLocalFile();
    if (path.isEmpty())
        co_return std::nullopt;
    co_return path;
}
