#pragma once

#include "code/code_session_link.h"
#include "code/code_workspace_entry.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

// The state of the device folder chooser: the last listing read, whether one is being
// read, and the failure of the last read. The last navigation wins: a listing that
// answers after a newer request is dropped; a failed read keeps the previous listing,
// so the current path and the confirm action still refer to the last folder read.
class CodeDirectoryPickerModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QObject *session READ sessionObject WRITE setSessionObject NOTIFY changed)
    Q_PROPERTY(QString initialPath READ initialPath WRITE setInitialPath NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool hasListing READ hasListing NOTIFY changed)
    Q_PROPERTY(QString currentPath READ currentPath NOTIFY changed)
    // The listing's folders in its order: { name, path }.
    Q_PROPERTY(QVariantList directories READ directories NOTIFY changed)
    Q_PROPERTY(bool canGoUp READ canGoUp NOTIFY changed)
    Q_PROPERTY(QStringList recentRoots READ recentRoots NOTIFY changed)
    // The phone's reading of the path: the folder last asked for, shown at once and
    // replaced by its canonical form when its listing arrives; a failed read keeps it.
    Q_PROPERTY(QString shownPath READ shownPath NOTIFY changed)
    Q_PROPERTY(bool shownCanGoUp READ shownCanGoUp NOTIFY changed)

public:
    explicit CodeDirectoryPickerModel(QObject *parent = nullptr);

    QObject *sessionObject() const;
    void setSessionObject(QObject *session);
    QString initialPath() const { return initialPath_; }
    void setInitialPath(const QString &path);
    bool loading() const { return loading_; }
    QString error() const { return error_.value_or(QString()); }
    bool hasListing() const { return listing_.has_value(); }
    QString currentPath() const { return listing_ ? listing_->path : initialPath_; }
    QVariantList directories() const;
    // Not "/" and its POSIX parent differs from it.
    bool canGoUp() const;
    QStringList recentRoots() const;
    QString shownPath() const { return shownPath_.isEmpty() ? currentPath() : shownPath_; }
    bool shownCanGoUp() const;

    void classBegin() override {}
    void componentComplete() override;

    // Reads a folder (a row, a recent root, refresh).
    Q_INVOKABLE void open(const QString &path);
    Q_INVOKABLE void goUp();
    Q_INVOKABLE void refresh() { open(currentPath()); }
    // Up and again from the shown path.
    Q_INVOKABLE void goUpFromShown();
    Q_INVOKABLE void reopenShown() { open(shownPath()); }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> load(QString path);

    CodeSessionLink session_;
    QString initialPath_;
    std::optional<CodeDirectoryListing> listing_;
    QString shownPath_;
    bool loading_ = true;
    std::optional<QString> error_;
    quint64 requestGeneration_ = 0;
};
