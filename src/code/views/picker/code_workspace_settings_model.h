#pragma once

#include "code/code_session_link.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The workspace's two per-device settings as the settings dialog shows them, always the
// session's current values; changes go straight to the session, which stores them.
class CodeWorkspaceSettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *session READ sessionObject WRITE setSessionObject NOTIFY changed)
    // "classic" or "vscode".
    Q_PROPERTY(QString layoutMode READ layoutMode NOTIFY changed)
    Q_PROPERTY(bool autoSave READ autoSave NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    explicit CodeWorkspaceSettingsModel(QObject *parent = nullptr);

    QObject *sessionObject() const;
    void setSessionObject(QObject *session);
    QString layoutMode() const;
    bool autoSave() const;
    bool busy() const;

    Q_INVOKABLE void setLayoutMode(const QString &mode);
    Q_INVOKABLE void setAutoSave(bool value);

Q_SIGNALS:
    void changed();

private:
    CodeSessionLink session_;
};
