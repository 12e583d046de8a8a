#pragma once

#include "lerobot/experience/lerobot_preview_frame_buffer.h"
#include "media/newest_jpeg_decoder.h"

#include <QImage>
#include <QObject>
#include <QProcess>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

// One live camera preview: the runtime's Python running the preview program for one
// camera, owned by the view that shows it. It starts 300 ms after the view is complete,
// cuts the JPEG frames out of the program's output and shows the newest one of each
// chunk, decoded on a worker thread; the program's complaints become the preview's
// error message. The process and its tree end when the owner goes away or retries,
// and, waited for, when the application quits.
class LeRobotCameraPreviewProcess : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    Q_PROPERTY(QString interpreter READ interpreter WRITE setInterpreter NOTIFY sourceChanged)
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(bool hasFrame READ hasFrame NOTIFY changed)
    Q_PROPERTY(int framesShown READ framesShown NOTIFY frameChanged)
    Q_PROPERTY(qint64 processId READ processId NOTIFY processChanged)

public:
    static constexpr int kStartDelayMs = 300;

    explicit LeRobotCameraPreviewProcess(QObject *parent = nullptr);
    ~LeRobotCameraPreviewProcess() override;

    void classBegin() override {}
    void componentComplete() override;

    QString interpreter() const { return interpreter_; }
    void setInterpreter(const QString &interpreter);
    QString source() const { return source_; }
    void setSource(const QString &source);

    QString errorMessage() const { return error_.value_or(QString()); }
    bool hasFrame() const { return !frame_.isNull(); }
    const QImage &frame() const { return frame_; }
    int framesShown() const { return framesShown_; }
    // Frames the program wrote, also those a newer one of the same chunk replaced.
    qint64 framesReceived() const { return buffer_.framesCut(); }
    qint64 processId() const { return process_ ? process_->processId() : 0; }

    // Starts with a fresh process (after the delay); frame and error go.
    Q_INVOKABLE void retry();

Q_SIGNALS:
    void sourceChanged();
    void changed();
    void frameChanged();
    void processChanged();

private:
    void scheduleStart();
    void launch();
    void stopProcess();
    void onOutput();
    void onErrorOutput();
    void onFinished();
    void onProcessError(QProcess::ProcessError error);
    void onDecoded(const QImage &image);
    void showError(const QString &message);

    QString interpreter_;
    QString source_;
    bool complete_ = false;
    quint64 generation_ = 0;
    std::unique_ptr<QProcess> process_;
    LeRobotPreviewFrameBuffer buffer_;
    NewestJpegDecoder decoder_;
    QImage frame_;
    int framesShown_ = 0;
    std::optional<QString> error_;
};
