#include "code/preview/code_preview_source.h"

#include "code/code_workspace_session.h"

CodePreviewSource::CodePreviewSource(QObject *parent)
    : QObject(parent)
{
}

QObject *CodePreviewSource::sessionObject() const { return session_.data(); }

void CodePreviewSource::setSessionObject(QObject *session)
{
    setSession(qobject_cast<CodeWorkspaceSession *>(session));
}

void CodePreviewSource::setSession(CodeWorkspaceSession *session)
{
    if (session_ == session || begun_)
        return;
    session_ = session;
    Q_EMIT sourceChanged();
    beginWhenReady();
}

void CodePreviewSource::setPath(const QString &path)
{
    if (path_ == path || begun_)
        return;
    path_ = path;
    Q_EMIT sourceChanged();
    beginWhenReady();
}

QString CodePreviewSource::fileName() const { return path_.mid(path_.lastIndexOf(u'/') + 1); }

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
    begun_ = true;
    connect(session_, &CodeWorkspaceSession::changed, this, &CodePreviewSource::documentChanged);
    begin();
}
