#pragma once

#include <QObject>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include <memory>

class QQmlEngine;
class QWindow;

// One showing of Qt Quick Dialogs' file dialog (the platform's native dialog where there
// is one), made over the application's QML engine for one window. The caller sets the
// dialog's own properties (`dialog()`) before `exec` and reads its selection after.
class QuickFileDialog : public QObject {
    Q_OBJECT
public:
    // fileMode: the FileDialog enum's name, "OpenFiles" or "SaveFile".
    QuickFileDialog(QQmlEngine *engine, QWindow *parentWindow, const char *fileMode);
    ~QuickFileDialog() override;

    // Null when the engine is gone or Qt Quick Dialogs is missing.
    QObject *dialog() const { return dialog_.get(); }

    // Opens the dialog and waits until it closes: true when the user accepted.
    QCoro::Task<bool> exec();

Q_SIGNALS:
    void closed();

private Q_SLOTS:
    void onAccepted();
    void onRejected();

private:
    std::unique_ptr<QObject> dialog_;
    bool accepted_ = false;
};
