#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The one camera-step preview tile whose preview is open, process-wide. A tile that
// opens makes itself the owner; every open tile closes when another becomes it, so
// only one camera-step preview runs at a time.
class LeRobotOpenCameraPreview : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QObject *owner READ owner WRITE setOwner NOTIFY ownerChanged)

public:
    explicit LeRobotOpenCameraPreview(QObject *parent = nullptr) : QObject(parent) {}

    QObject *owner() const { return owner_; }
    void setOwner(QObject *owner)
    {
        if (owner_ == owner)
            return;
        owner_ = owner;
        Q_EMIT ownerChanged();
    }
    // Clears the owner when tile is it (a tile closing or going away).
    Q_INVOKABLE void release(QObject *tile)
    {
        if (owner_ == tile)
            setOwner(nullptr);
    }

Q_SIGNALS:
    void ownerChanged();

private:
    QPointer<QObject> owner_;
};
