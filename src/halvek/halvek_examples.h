#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

class HalvekController;

// A built-in ROS 2 demo of the car, started with `ros2 launch <launchArgs>`.
struct HalvekExample {
    QString title;
    QString description;
    QString launchArgs;
    std::optional<QString> imageTopic; // the result picture, when the demo publishes one
};

// The demos in display order.
const QList<HalvekExample> &halvekExampleCatalog();

// Runs command in zsh after loading the user's zsh start-up file quietly (which sets up
// ROS 2 on the car). The command must not contain single quotes.
QString halvekShellCommand(const QString &homeFolder, const QString &command);
// Starts the demo detached, output discarded, so the SSH command returns at once.
QString halvekExampleStartCommand(const QString &homeFolder, const HalvekExample &example);
// Ends every demo launch and nothing else. The bracket keeps the pattern from matching
// the shells that carry it on their own command lines, which pkill would otherwise end
// before `|| true` could answer.
QString halvekExampleStopCommand(const QString &homeFolder);

// The examples panel's state: which demo this panel started, whether a start or stop
// is under way, and the last failure. At most one demo runs; starting one stops any
// other first.
class HalvekExamplesState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(HalvekController *controller READ controller WRITE setController NOTIFY changed)
    // [{title, description, launchArgs, key}]
    Q_PROPERTY(QVariantList examples READ examples CONSTANT)
    Q_PROPERTY(int runningIndex READ runningIndex NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // The running demo's result stream, or empty.
    Q_PROPERTY(QString streamUrl READ streamUrl NOTIFY changed)
    Q_PROPERTY(QString streamWaitingText READ streamWaitingText NOTIFY changed)

public:
    explicit HalvekExamplesState(QObject *parent = nullptr);

    HalvekController *controller() const { return controller_; }
    void setController(HalvekController *controller);
    QVariantList examples() const;
    int runningIndex() const { return running_; }
    bool busy() const { return busy_; }
    QString error() const { return error_; }
    QString streamUrl() const;
    QString streamWaitingText() const;

    // The row's button: stops whatever demo runs, then starts this one unless it was
    // the running one. Ignored while busy.
    QCoro::Task<> toggle(int index);
    Q_INVOKABLE void startToggle(int index);

Q_SIGNALS:
    void changed();

private:
    QPointer<HalvekController> controller_;
    int running_ = -1;
    bool busy_ = false;
    QString error_;
};
