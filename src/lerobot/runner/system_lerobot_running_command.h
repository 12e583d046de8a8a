#pragma once

#include "common/shared_outcome.h"
#include "lerobot/runner/lerobot_output_masker.h"
#include "lerobot/runner/lerobot_running_command.h"
#include "lerobot/runner/system_lerobot_command_runner.h"

#include <QProcess>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTimer>

#include <memory>

// A task on a local process: the start sequence, the decoded and sanitised output of
// both streams, stdin, the tree stop and the result.
class SystemLeRobotRunningCommand : public LeRobotRunningCommand,
                                    public std::enable_shared_from_this<SystemLeRobotRunningCommand> {
    Q_OBJECT
public:
    SystemLeRobotRunningCommand(LeRobotCommandSpec spec, SystemLeRobotCommandRunner::Options options);
    // A task still running when its holder lets go (or the application quits) is
    // ended with its whole tree.
    ~SystemLeRobotRunningCommand() override;

    // The start sequence; called once, from the event loop.
    void begin();

    QCoro::Task<LeRobotCommandResult> result() override;
    void sendLine(const QString &text) override;
    QCoro::Task<> cancel() override;
    bool isClosed() const override { return closed_; }

private:
    struct Stream {
        QStringDecoder decoder{QStringDecoder::Utf8};
        LeRobotOutputMasker masker;
        // What was shown, as UTF-8; stateful, so a character split by a held tail
        // is written whole.
        QStringEncoder encoder{QStringEncoder::Utf8};
        QByteArray shown;
        // The last chunk as decoded.
        QString text;
    };

    void emitText(const QString &text);
    void readStream(Stream &stream, const QByteArray &bytes);
    void show(Stream &stream, const QString &text);
    void showMasked(Stream &stream, const QString &text);
    void releaseHeld();
    void onStarted();
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void onError(QProcess::ProcessError error);
    void fail(const QString &message);
    void close();
    void terminateNow();
    void startTermination();
    static QCoro::Task<> runTermination(std::shared_ptr<SystemLeRobotRunningCommand> self);

    LeRobotCommandSpec spec_;
    SystemLeRobotCommandRunner::Options options_;
    std::shared_ptr<SharedOutcome<LeRobotCommandResult>> outcome_ = std::make_shared<SharedOutcome<LeRobotCommandResult>>();
    std::shared_ptr<SharedOutcome<NoValue>> termination_;
    std::unique_ptr<QProcess> process_;
    std::unique_ptr<Stream> output_;
    std::unique_ptr<Stream> error_;
    QTimer releaseTimer_;
    qint64 pid_ = 0;
    bool started_ = false;
    bool cancelled_ = false;
    bool stopMessageSent_ = false;
    bool closed_ = false;
    bool terminationRunning_ = false;
};
