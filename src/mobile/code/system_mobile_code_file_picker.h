#pragma once

#include "mobile/code/mobile_code_file_picker.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

// The system's open and save dialogs (Qt Quick Dialogs) over the window of `view`;
// the picked file is read from disk in chunks, a saved one written through a sibling
// temporary file.
class SystemMobileCodeFilePicker : public MobileCodeFilePicker {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged)

public:
    explicit SystemMobileCodeFilePicker(QObject *parent = nullptr);

    QQuickItem *view() const { return view_; }
    void setView(QQuickItem *view);

    QCoro::Task<std::optional<MobilePickedFile>> pickUpload() override;
    QCoro::Task<bool> saveDownload(QByteArray bytes, QString suggestedName) override;

Q_SIGNALS:
    void viewChanged();

private:
    QPointer<QQuickItem> view_;
};
