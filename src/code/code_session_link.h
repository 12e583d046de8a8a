#pragma once

#include "code/code_workspace_session.h"

#include <QObject>
#include <QPointer>

// The workspace session a view model follows. QML hands the session over as a plain
// object; each change of the session calls the model back until another one is set.
class CodeSessionLink {
public:
    CodeWorkspaceSession *get() const { return session_.data(); }
    CodeWorkspaceSession *operator->() const { return session_.data(); }
    explicit operator bool() const { return !session_.isNull(); }

    // False when object is the session already followed.
    template <typename Receiver, typename Callback>
    bool follow(QObject *object, Receiver *receiver, Callback onChanged)
    {
        auto *session = qobject_cast<CodeWorkspaceSession *>(object);
        if (session == session_)
            return false;
        QObject::disconnect(changes_);
        session_ = session;
        if (session)
            changes_ = QObject::connect(session, &CodeWorkspaceSession::changed, receiver, onChanged);
        return true;
    }

private:
    QPointer<CodeWorkspaceSession> session_;
    QMetaObject::Connection changes_;
};
