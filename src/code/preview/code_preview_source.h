#pragma once

#include "code/code_session_link.h"
#include "code/code_workspace_document.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>

#include <optional>

class CodeWorkspaceSession;

// What every preview model starts from: the workspace and the path of an open document.
// The model reads the document once both are set and the view has finished building it
// (begin), and hears the workspace's changes (documentChanged) while it lives.
class CodePreviewSource : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QObject *session READ sessionObject WRITE setSessionObject NOTIFY sourceChanged)
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY sourceChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY sourceChanged)

public:
    explicit CodePreviewSource(QObject *parent = nullptr);

    QObject *sessionObject() const;
    void setSessionObject(QObject *session);
    void setSession(CodeWorkspaceSession *session);
    const QString &path() const { return path_; }
    void setPath(const QString &path);
    QString fileName() const;

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void sourceChanged();

protected:
    std::optional<CodeWorkspaceDocument> document() const;
    // Called once, when the view is built and both inputs are there.
    virtual void begin() = 0;
    // Called on every change notification of the workspace after begin.
    virtual void documentChanged() {}

private:
    void beginWhenReady();

    CodeSessionLink session_;
    QString path_;
    bool complete_ = false;
    bool begun_ = false;
};
