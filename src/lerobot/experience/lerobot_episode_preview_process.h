#pragma once

#include "lerobot/experience/lerobot_preview_frame_buffer.h"
#include "lerobot/workflow/lerobot_dataset_preview_protocol.h"

#include <QImage>
#include <QObject>
#include <QProcess>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

// The playback of one recorded episode, owned by the preview dialog from its opening to
// its close: the runtime's Python running the preview program in the task environment
// (tokens and keys stay out), its newest JPEG of each chunk shown, its markers read into
// the metadata and the frame's joint values, and the controls written to its input. A
// camera change or a retry stops the program ("stop", then SIGTERM after 350 ms) and
// starts it again at the current frame; every run's events carry its number and the
// ones of an older run are dropped.
class LeRobotEpisodePreviewProcess : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    Q_PROPERTY(QString interpreter MEMBER interpreter_ NOTIFY inputsChanged)
    Q_PROPERTY(QString repoId MEMBER repoId_ NOTIFY inputsChanged)
    Q_PROPERTY(QString datasetFolder MEMBER datasetFolder_ NOTIFY inputsChanged)
    Q_PROPERTY(int episode MEMBER episode_ NOTIFY inputsChanged)

    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(bool hasFrame READ hasFrame NOTIFY frameChanged)
    Q_PROPERTY(int framesShown READ framesShown NOTIFY frameChanged)
    Q_PROPERTY(bool hasMetadata READ hasMetadata NOTIFY changed)
    Q_PROPERTY(qint64 totalFrames READ totalFrames NOTIFY changed)
    Q_PROPERTY(qint64 fps READ fps NOTIFY changed)
    Q_PROPERTY(QStringList cameraKeys READ cameraKeys NOTIFY changed)
    Q_PROPERTY(QString selectedCamera READ selectedCamera NOTIFY changed)
    Q_PROPERTY(qint64 frameIndex READ frameIndex NOTIFY changed)
    Q_PROPERTY(QVariantList state READ state NOTIFY changed)
    Q_PROPERTY(QVariantList action READ action NOTIFY changed)
    Q_PROPERTY(bool paused READ paused NOTIFY changed)
    // "m:ss / m:ss" of the frame and the episode, "- / -" or "frame / total", and one
    // row {name, state, action} per joint shown.
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed)
    Q_PROPERTY(QString counterText READ counterText NOTIFY changed)
    Q_PROPERTY(QVariantList jointRows READ jointRows NOTIFY changed)
    Q_PROPERTY(qint64 processId READ processId NOTIFY processChanged)

public:
    static constexpr qsizetype kPendingLimit = 6 * 1024 * 1024;
    static constexpr std::chrono::milliseconds kStopWait{350};

    explicit LeRobotEpisodePreviewProcess(QObject *parent = nullptr);
    ~LeRobotEpisodePreviewProcess() override;

    void classBegin() override {}
    void componentComplete() override;

    QString errorMessage() const { return error_.value_or(QString()); }
    bool hasFrame() const { return !frame_.isNull(); }
    const QImage &frame() const { return frame_; }
    int framesShown() const { return framesShown_; }
    bool hasMetadata() const { return metadata_.has_value(); }
    qint64 totalFrames() const { return metadata_ ? metadata_->totalFrames : 0; }
    qint64 fps() const { return metadata_ ? metadata_->fps : 0; }
    QStringList cameraKeys() const { return metadata_ ? metadata_->cameraKeys : QStringList(); }
    QString selectedCamera() const { return camera_; }
    qint64 frameIndex() const { return frameState_ ? frameState_->index : 0; }
    QVariantList state() const;
    QVariantList action() const;
    bool paused() const { return paused_; }
    QString timeText() const;
    QString counterText() const;
    QVariantList jointRows() const;
    Q_INVOKABLE QString cameraLabel(const QString &key) const;
    qint64 processId() const { return process_ ? process_->processId() : 0; }
    qint64 pendingBytes() const { return buffer_.pendingSize(); }
    // The number the current run's events carry.
    quint64 currentRun() const { return run_; }

    // A new run of the program with the camera (none: its first) from the frame.
    QCoro::Task<> startRun(QString camera, qint64 startFrame);
    Q_INVOKABLE void togglePlayback();
    Q_INVOKABLE void playFromStart();
    // The slider's end of drag: the nearest whole frame.
    Q_INVOKABLE void seek(double position);
    Q_INVOKABLE void selectCamera(const QString &key);
    Q_INVOKABLE void retry();
    // The dialog closes: late events are dropped and the program is ended at once.
    Q_INVOKABLE void close();

    // For the owner and tests: the program's output as it arrives.
    void takeOutput(QByteArrayView chunk, quint64 run);
    void takeStatusLine(const QString &line, quint64 run);

Q_SIGNALS:
    void inputsChanged();
    void changed();
    void frameChanged();
    void processChanged();

private:
    QCoro::Task<> stopProcess();
    void send(const QByteArray &line);
    void showError(const QString &message, quint64 run);
    void onFinished(QProcess *process, quint64 run);

    QString interpreter_;
    QString repoId_;
    QString datasetFolder_;
    int episode_ = 0;

    quint64 run_ = 0;
    bool closed_ = false;
    std::unique_ptr<QProcess> process_;
    QByteArray errorTail_;
    LeRobotPreviewFrameBuffer buffer_{kPendingLimit};
    QImage frame_;
    int framesShown_ = 0;
    std::optional<LeRobotDatasetPreviewMetadata> metadata_;
    std::optional<LeRobotDatasetPreviewFrameState> frameState_;
    QString camera_;
    std::optional<QString> error_;
    bool paused_ = false;
};
