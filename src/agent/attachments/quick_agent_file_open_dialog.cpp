#include "agent/attachments/quick_agent_file_open_dialog.h"

#include "agent/attachments/quick_dialog_signal.h"
#include "common/signal_await.h"

#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QUrl>
#include <QWindow>

#include <memory>

namespace {

const QByteArray kDialogSource = "import QtQuick\nimport QtQuick.Dialogs\nFileDialog { fileMode: FileDialog.OpenFiles }\n";

} // namespace

QuickAgentFileOpenDialog::QuickAgentFileOpenDialog(QQmlEngine *engine, QWindow *parentWindow, QObject *parent)
    : QObject(parent), engine_(engine), parentWindow_(parentWindow)
{
}

void QuickAgentFileOpenDialog::onAccepted()
{
    accepted_ = true;
    emit closed();
}

void QuickAgentFileOpenDialog::onRejected()
{
    accepted_ = false;
    emit closed();
}

QCoro::Task<QList<AgentPickedFile>> QuickAgentFileOpenDialog::open(QStringList extensions)
{
    if (!engine_)
        co_return QList<AgentPickedFile>{};
    QQmlComponent component(engine_.data());
    component.setData(kDialogSource, QUrl());
    std::unique_ptr<QObject> dialog(component.create());
    if (!dialog)
        co_return QList<AgentPickedFile>{};
    QStringList patterns;
    for (const QString &extension : std::as_const(extensions))
        patterns.append(QStringLiteral("*.") + extension);
    dialog->setProperty("nameFilters", QStringList{patterns.join(QLatin1Char(' '))});
    if (parentWindow_)
        dialog->setProperty("parentWindow", QVariant::fromValue(parentWindow_.data()));
    connectQuickDialogSignal(dialog.get(), "accepted()", this, "onAccepted()");
    connectQuickDialogSignal(dialog.get(), "rejected()", this, "onRejected()");

    QPointer<QuickAgentFileOpenDialog> self(this);
    accepted_ = false;
    QMetaObject::invokeMethod(dialog.get(), "open");
    co_await nextSignal(this, &QuickAgentFileOpenDialog::closed);
    if (!self || !accepted_)
        co_return QList<AgentPickedFile>{};

    QList<AgentPickedFile> files;
    for (const QUrl &url : dialog->property("selectedFiles").value<QList<QUrl>>()) {
        const QString path = url.toLocalFile();
        files.append({QFileInfo(path).fileName(), path, std::nullopt});
    }
    co_return files;
}
