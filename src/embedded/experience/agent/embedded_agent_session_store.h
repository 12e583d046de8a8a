#pragma once

#include "embedded/experience/agent/embedded_agent_session.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>

class EmbeddedAgentSessionFile;

// The board code agent's sessions of one product: "sessions.json" in
// <root>/<product id>, beside a folder per session (and its cloud mirror
// "cloud-<session id>"). Nothing is kept in memory between operations; each reads the
// file again. All operations of one file, from any store object, run one after another,
// so a write is never mixed into another. Write and delete failures reach the caller.
class EmbeddedAgentSessionStore {
public:
    EmbeddedAgentSessionStore(QString productId, QString root);
    ~EmbeddedAgentSessionStore();

    const QString &productId() const { return productId_; }
    // <root>/<product id>/sessions.json
    QString indexPath() const;
    // <root>/<product id>/<session id>
    QString sessionFolder(const QString &sessionId) const;

    // Newest lastOpenedAt first.
    QCoro::Task<QList<EmbeddedAgentSession>> list();
    QCoro::Task<QList<EmbeddedAgentSession>> listFor(QString packageId);
    QCoro::Task<EmbeddedAgentSession> create(QString packageId, QString title);
    QCoro::Task<> rename(QString sessionId, QString title);
    QCoro::Task<> touch(QString sessionId);
    // Always writes the list; then removes the session's folder and its cloud mirror.
    QCoro::Task<> deleteSession(QString sessionId);

private:
    QString productId_;
    QString root_;
    std::shared_ptr<EmbeddedAgentSessionFile> file_;
};
