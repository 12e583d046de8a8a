/*
 * Feeds a folder chooser from the session's directory listings. Opening, going up and the initial
 * read once QML has set the properties all end in load(), which announces the request, awaits the
 * listing and then stores either the listing or the failure text. A request counter shared by the
 * loads decides which answer may still write that state.
 */
#include "code/views/picker/code_directory_picker_model.h"

#include "code/code_remote_paths.h"
#include "code/code_workspace_exception.h"
#include "code/code_workspace_session.h"

namespace {

// Not "/" and its POSIX parent differs from it.
bool hasParent(const QString &path) { return path != QStringLiteral("/") && CodeRemotePaths::dirname(path) != path; }

} // namespace

CodeDirectoryPickerModel::CodeDirectoryPickerModel(QObject *parent)
    : QObject(parent)
{
}

QObject *CodeDirectoryPickerModel::sessionObject() const { return session_.get(); }

void CodeDirectoryPickerModel::setSessionObject(QObject *session)
{
    if (session_.follow(session, this, &CodeDirectoryPickerModel::changed))
        Q_EMIT changed();
}

void CodeDirectoryPickerModel::setInitialPath(const QString &path)
{
    if (initialPath_ == path)
        return;
    initialPath_ = path;
    Q_EMIT changed();
}

QVariantList CodeDirectoryPickerModel::directories() const
{
    QVariantList rows;
    if (!listing_)
        return rows;
    for (const CodeWorkspaceEntry &entry : listing_->directories)
        rows.append(QVariantMap{{QStringLiteral("name"), entry.name}, {QStringLiteral("path"), entry.path}});
    return rows;
}

bool CodeDirectoryPickerModel::canGoUp() const { return hasParent(currentPath()); }

QStringList CodeDirectoryPickerModel::recentRoots() const
{
    return session_ ? session_->preferences().recentRoots : QStringList();
}

bool CodeDirectoryPickerModel::shownCanGoUp() const { return !loading_ && hasParent(shownPath()); }

void CodeDirectoryPickerModel::goUpFromShown()
{
    if (shownCanGoUp())
        open(CodeRemotePaths::dirname(shownPath()));
}

void CodeDirectoryPickerModel::componentComplete()
{
    open(initialPath_);
}

void CodeDirectoryPickerModel::open(const QString &path)
{
    // The returned task is dropped on purpose of the call: a QCoro task starts at once and runs on
    // without an owner.
    load(path);
}

void CodeDirectoryPickerModel::goUp()
{
    if (canGoUp())
        open(CodeRemotePaths::dirname(currentPath()));
}

// The path is taken by value so that the coroutine keeps its own copy across the await; a caller's
// temporary is gone by then.
QCoro::Task<> CodeDirectoryPickerModel::load(QString path)
{
    // After opening /a (1) and then /b (2), the answer for /a finds 2 here and leaves loading_ to
    // the request for /b.
    const quint64 generation = ++requestGeneration_;
    loading_ = true;
    error_.reset();
    shownPath_ = path;
    Q_EMIT changed();
    QPointer<CodeDirectoryPickerModel> self(this);
    std::optional<CodeDirectoryListing> listing;
    std::optional<QString> failure;
    try {
        if (!session_)
            throw CodeWorkspaceException(QStringLiteral("设备工作区尚未连接。"));
        auto browsing = session_->browseDirectory(path);
        listing = co_await browsing;
    } catch (...) {
        failure = codeFailureText(std::current_exception());
    }
    // The pointer is tested first, since the model may have been destroyed during the await.
    if (!self || requestGeneration_ != generation)
        co_return;
    loading_ = false;
    if (listing) {
        shownPath_ = listing->path;
        listing_ = std::move(listing);
    }
    else
        error_ = failure;
    Q_EMIT changed();
}
