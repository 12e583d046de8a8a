/*
 * Reads remote folders through the lister it is given and holds the result for the picker. Typed
 * paths, rows, home and up all end in load(), which alone changes the listing, the error and the
 * loading flag, and emits changed() at its start and end.
 */
#include "agent/panel/agent_workspace_picker_model.h"

#include "agent/panel/agent_composer_rules.h"
#include "device_setup/login/device_ssh_credentials.h"

#include <QPointer>

AgentWorkspacePickerModel::AgentWorkspacePickerModel(QString initialPath, Lister lister, QObject *parent)
    : QObject(parent), path_(new OrvexPlainTextEditingController(this)), lister_(std::move(lister))
{
    path_->setText(initialPath);
    // Typed text shows through shownPath() only until a listing exists; after that the listing's
    // path is shown and edits need no signal.
    connect(path_, &OrvexTextEditingController::textChanged, this, [this] {
        if (!listing_)
            Q_EMIT changed();
    });
}

QString AgentWorkspacePickerModel::pathHint()
{
    return QStringLiteral("/home/") + DeviceSshCredentialStore::builtIn().defaultCredentials().username
        + QStringLiteral("/ros2_ws");
}

QString AgentWorkspacePickerModel::shownPath() const { return listing_ ? listing_->path() : path_->text(); }

QVariantList AgentWorkspacePickerModel::directories() const
{
    QVariantList rows;
    if (!listing_)
        return rows;
    for (const QString &path : listing_->directories())
        rows.append(QVariantMap{{QStringLiteral("name"), path.section(u'/', -1)}, {QStringLiteral("path"), path}});
    return rows;
}

void AgentWorkspacePickerModel::goHome()
{
    // canGoHome() is false without a listing or during a load, which makes the dereference valid.
    if (canGoHome())
        load(listing_->homePath());
}

void AgentWorkspacePickerModel::goUp()
{
    if (canGoUp())
        load(*listing_->parentPath());
}

QCoro::Task<> AgentWorkspacePickerModel::load(QString path)
{
    const quint64 generation = ++generation_;
    loading_ = true;
    error_.reset();
    Q_EMIT changed();
    QPointer<AgentWorkspacePickerModel> self(this);
    std::optional<AgentRemoteDirectoryListing> listing;
    std::optional<QString> failure;
    try {
        QCoro::Task<AgentRemoteDirectoryListing> listing_task = lister_(path);
        listing = co_await std::move(listing_task);
    } catch (...) {
        failure = agentFailureText(std::current_exception());
    }
    // self comes first, since generation_ is gone with the object. An overtaken load leaves
    // loading_ alone because the newer one still needs it.
    if (!self || generation_ != generation)
        co_return;
    loading_ = false;
    if (listing) {
        listing_ = std::move(listing);
        // listing_ is already set here, so the textChanged handler stays quiet and changed() is
        // emitted once, below.
        path_->setText(listing_->path());
        path_->setSelection(int(listing_->path().size()), int(listing_->path().size()));
    } else {
        error_ = failure;
    }
    Q_EMIT changed();
}
