#pragma once

#include "agent/panel/agent_image_save_dialog.h"
#include "agent/remote_tools/agent_workspace_file.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class AgentChatSession;
class AgentPanelController;

// The workspace card of a board agent's side rail, the panel's part: the project copy's
// file listing (none while it loads, empty with the failure's text when it failed), the
// reading of one file for the preview and the project's archive saved where the user
// picks. The listing is read each time the card opens and on its refresh.
class AgentWorkspaceRailController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The panel's controller makes it")
    Q_PROPERTY(bool loading READ loading NOTIFY filesChanged)
    Q_PROPERTY(QString error READ error NOTIFY filesChanged)
    Q_PROPERTY(int fileCount READ fileCount NOTIFY filesChanged)
    Q_PROPERTY(bool archiveBusy READ archiveBusy NOTIFY archiveBusyChanged)

public:
    using SaveDialog = std::function<std::shared_ptr<AgentImageSaveDialog>()>;

    explicit AgentWorkspaceRailController(AgentPanelController *panel);

    void setSession(AgentChatSession *session);

    // Now, for the archive's suggested name; the system clock unless a test sets another.
    std::function<QDateTime()> clock;
    // The application's save dialog unless a test sets another.
    SaveDialog saveDialog;

    bool loading() const { return !files_.has_value(); }
    const QList<AgentWorkspaceFile> &files() const;
    QString error() const { return error_.value_or(QString()); }
    int fileCount() const { return files_ ? int(files_->size()) : 0; }
    bool archiveBusy() const { return archiveBusy_; }

    QCoro::Task<> load();
    QCoro::Task<> downloadArchive();
    // One file's text; throws what the session throws.
    QCoro::Task<QString> readFile(QString path);
    Q_INVOKABLE void refresh() { load(); }
    Q_INVOKABLE void requestArchive() { downloadArchive(); }

Q_SIGNALS:
    void filesChanged();
    void archiveBusyChanged();

private:
    bool onScreen() const;
    void setArchiveBusy(bool busy);

    AgentPanelController *panel_;
    QPointer<AgentChatSession> session_;
    std::optional<QList<AgentWorkspaceFile>> files_;
    std::optional<QString> error_;
    bool archiveBusy_ = false;
    // Each load replaces the last; a late listing of an earlier one is dropped.
    int loadGeneration_ = 0;
};
