#pragma once

#include "code/code_remote_paths.h"
#include "code/code_session_link.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Chooses the preview of an open document that is not text: "image" (raster with
// bytes), "svg", "pdf", "office", or "unsupported" (anything else, also a previewable
// kind whose bytes the workspace did not load). viewKey changes when another document
// or another size is shown, so the view builds a fresh preview (a fresh open or
// extraction) exactly then.
class CodeFilePreviewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *session READ sessionObject WRITE setSessionObject NOTIFY changed)
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY changed)
    Q_PROPERTY(QString view READ view NOTIFY changed)
    Q_PROPERTY(QString viewKey READ viewKey NOTIFY changed)
    Q_PROPERTY(QString fileName READ fileName NOTIFY changed)
    // The unsupported notice's sentence and icon meaning.
    Q_PROPERTY(QString unsupportedText READ unsupportedText NOTIFY changed)
    Q_PROPERTY(QString unsupportedIcon READ unsupportedIcon NOTIFY changed)

public:
    explicit CodeFilePreviewModel(QObject *parent = nullptr);

    QObject *sessionObject() const;
    void setSessionObject(QObject *session);
    const QString &path() const { return path_; }
    void setPath(const QString &path);
    QString view() const { return view_; }
    QString viewKey() const { return viewKey_; }
    QString fileName() const { return CodeRemotePaths::basename(path_); }
    QString unsupportedText() const { return unsupportedText_; }
    QString unsupportedIcon() const;

Q_SIGNALS:
    void changed();

private:
    void update();

    CodeSessionLink session_;
    QString path_;
    QString view_ = QStringLiteral("unsupported");
    QString viewKey_;
    QString unsupportedText_;
};
