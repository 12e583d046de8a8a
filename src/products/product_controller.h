#pragma once

#include <QObject>

// The family controller a product plug-in makes for one device: a change notifier
// whose panels rebuild when it notifies. The workbench creates it once and disposes it
// before any of the device's sessions.
class ProductController : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Stops whatever the controller runs on the device (a moving robot is stopped).
    virtual void dispose() {}

Q_SIGNALS:
    void changed();
};
