#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

class SshConnection;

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
// Where a started demo's output goes on the car, so a launch that ends at once can be
// told by its last lines.
QString halvekExampleLogPath(const QString &homeFolder);
// Starts the demo detached, its output in the log, so the SSH command returns at once;
// the command prints the launch's process id.
QString halvekExampleStartCommand(const QString &homeFolder, const HalvekExample &example);
// Prints kHalvekLaunchAlive while the launch runs, else the log's last lines.
QString halvekLaunchCheckCommand(const QString &homeFolder, const QString &processId);
inline constexpr const char *kHalvekLaunchAlive = "ORVEXDECK_LAUNCH_ALIVE";
// What the panel says when a launch ended on its own; logEnd: its last lines.
QString halvekLaunchEndedText(const QString &title, const QString &logEnd);
// Ends every demo launch and nothing else. The bracket keeps the pattern from matching
// the shells that carry it on their own command lines, which pkill would otherwise end
// before `|| true` could answer.
QString halvekExampleStopCommand(const QString &homeFolder);

// The examples panel's state: which demo this panel started, whether a start or stop
// is under way, and the last failure. At most one demo runs; starting one stops any
// other first. A started demo is looked at again a few times in its first seconds: a
// launch that ended by then (no ROS, a missing package) shows as failed, with the end
// of its output.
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

    // When the checks of a started demo run (after the start).
    static constexpr std::chrono::milliseconds kLaunchCheckEvery{2000};
    static constexpr int kLaunchChecks = 3;

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> watchLaunch(int launch, int index, QString processId, std::shared_ptr<SshConnection> connection,
                              QString home);

    QPointer<HalvekController> controller_;
    // Counts starts and stops, so a check of an earlier launch changes nothing.
    int launch_ = 0;
    int running_ = -1;
    bool busy_ = false;
    QString error_;
};
