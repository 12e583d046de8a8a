/*
 * Collects the session, the path and the end of QML construction, in whatever order they come, and
 * starts the model once all three are there. Both setters and componentComplete end in
 * beginWhenReady, which waits for the last of them.
 */
#include "code/preview/code_preview_source.h"

#include "code/code_remote_paths.h"
#include "code/code_workspace_session.h"

CodePreviewSource::CodePreviewSource(QObject *parent)
    : QObject(parent)
{
}

QObject *CodePreviewSource::sessionObject() const { return session_.get(); }

void CodePreviewSource::setSessionObject(QObject *session)
{
    setSession(qobject_cast<CodeWorkspaceSession *>(session));
}

void CodePreviewSource::setSession(CodeWorkspaceSession *session)
{
    // The workspace's changes reach the model only once it has begun.
    if (begun_ || !session_.follow(session, this, [this] {
            if (begun_)
                documentChanged();
        }))
        return;
    Q_EMIT sourceChanged();
    beginWhenReady();
}

void CodePreviewSource::setPath(const QString &path)
{
    // Once the model has begun its path is fixed: a later value is dropped without a signal.
    if (path_ == path || begun_)
        return;
    path_ = path;
    Q_EMIT sourceChanged();
    beginWhenReady();
}

QString CodePreviewSource::fileName() const { return CodeRemotePaths::basename(path_); }

void CodePreviewSource::componentComplete()
{
    complete_ = true;
    beginWhenReady();
}

std::optional<CodeWorkspaceDocument> CodePreviewSource::document() const
{
    return session_ ? session_->document(path_) : std::nullopt;
}

void CodePreviewSource::beginWhenReady()
{
    if (begun_ || !complete_ || !session_ || path_.isEmpty())
        return;
    // Set before the call, so that a setter reached from inside begin() cannot start the model
    // twice.
    begun_ = true;
    begin();
}
