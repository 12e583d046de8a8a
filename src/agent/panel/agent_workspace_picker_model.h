#pragma once

#include "agent/remote_tools/agent_remote_directory_listing.h"
#include "ui/text/orvex_text_editing_controller.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The state of the robot's working-folder picker: the path field, the last listing the
// device gave, whether one is being read and why the last read failed. The last
// navigation wins: a listing that answers after a newer request is dropped; a failed
// read keeps the previous listing, so "使用此目录" still means the last folder read. A
// listing puts its resolved path into the field ("~" shows as the home folder).
class AgentWorkspacePickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The conversation card makes it for each showing of the picker")
    Q_PROPERTY(OrvexTextEditingController *pathField READ pathField CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool hasListing READ hasListing NOTIFY changed)
    // The listing's folder, or the field's text before any listing.
    Q_PROPERTY(QString shownPath READ shownPath NOTIFY changed)
    // [{ name, path }] in the listing's order.
    Q_PROPERTY(QVariantList directories READ directories NOTIFY changed)
    Q_PROPERTY(bool canGoHome READ canGoHome NOTIFY changed)
    Q_PROPERTY(bool canGoUp READ canGoUp NOTIFY changed)
    Q_PROPERTY(bool canUse READ canUse NOTIFY changed)
    // The path field's hint: the robots' default user's ROS 2 workspace.
    Q_PROPERTY(QString pathHint READ pathHint CONSTANT)

public:
    using Lister = std::function<QCoro::Task<AgentRemoteDirectoryListing>(QString path)>;

    AgentWorkspacePickerModel(QString initialPath, Lister lister, QObject *parent = nullptr);

    OrvexTextEditingController *pathField() const { return path_; }
    bool loading() const { return loading_; }
    QString error() const { return error_.value_or(QString()); }
    bool hasListing() const { return listing_.has_value(); }
    const std::optional<AgentRemoteDirectoryListing> &listing() const { return listing_; }
    QString shownPath() const;
    QVariantList directories() const;
    bool canGoHome() const { return !loading_ && listing_.has_value(); }
    bool canGoUp() const { return canGoHome() && listing_->parentPath().has_value(); }
    bool canUse() const { return canGoHome(); }
    static QString pathHint();
    // The folder "使用此目录" chooses.
    QString chosenPath() const { return listing_ ? listing_->path() : QString(); }

    QCoro::Task<> load(QString path);
    Q_INVOKABLE void open(const QString &path) { load(path); }
    // The field's text: Enter or its open button.
    Q_INVOKABLE void openTyped() { load(path_->text()); }
    Q_INVOKABLE void goHome();
    Q_INVOKABLE void goUp();

Q_SIGNALS:
    void changed();

private:
    OrvexTextEditingController *path_ = nullptr;
    Lister lister_;
    std::optional<AgentRemoteDirectoryListing> listing_;
    std::optional<QString> error_;
    bool loading_ = false;
    quint64 generation_ = 0;
};
