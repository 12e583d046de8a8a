#pragma once

#include "dovrel/dovrel_controller.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

// What the remote-control panel sends, through the humanoid's controller: action groups,
// stops and stand-up, none awaited. A stop can overtake a slow "RunAction" on the way to
// the robot, which would then walk on; so when walking runs are still in flight as a
// stop goes out, the stop goes out once more after the last of them completes.
class DovrelRemoteCommands : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DovrelController *controller READ controller WRITE setController NOTIFY controllerChanged)

public:
    explicit DovrelRemoteCommands(QObject *parent = nullptr);
    ~DovrelRemoteCommands() override;

    DovrelController *controller() const { return controller_; }
    void setController(DovrelController *controller);

    // One "RunAction" of the group (times 0: until stopped). A walking run is one that a
    // later stop is meant to end.
    void run(const QString &name, int times, bool walking);
    // A one-shot group (the quick-action buttons).
    Q_INVOKABLE void runOnce(const QString &name) { run(name, 1, false); }
    Q_INVOKABLE void stop();
    Q_INVOKABLE void standUp();

Q_SIGNALS:
    void controllerChanged();

private:
    // The walking runs a stop overtook, and how many of them are still on their way.
    struct StopAfter {
        int pending = 0;
    };
    struct Flight {
        std::shared_ptr<StopAfter> stop;
    };

    QPointer<DovrelController> controller_;
    std::vector<std::weak_ptr<Flight>> walking_;
};
