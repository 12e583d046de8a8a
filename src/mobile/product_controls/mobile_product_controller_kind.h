#pragma once

#include "brevian/brevian_controller.h"
#include "dovrel/dovrel_controller.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Which family the workspace's product controller belongs to, for the controls view that
// takes the arm's and the humanoid's controller apart.
class MobileProductControllerKind : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit MobileProductControllerKind(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE BrevianController *arm(QObject *controller) const { return qobject_cast<BrevianController *>(controller); }
    Q_INVOKABLE DovrelController *humanoid(QObject *controller) const
    {
        return qobject_cast<DovrelController *>(controller);
    }
};
