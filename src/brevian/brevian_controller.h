#pragma once

#include "brevian/brevian_gateway.h"
#include "brevian/brevian_joint.h"

#include "products/product_controller.h"

#include <QMap>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <optional>

// The controller of one connected arm: the pulse set for each joint and the gripper,
// sent in debounced commands, and the arm's state polled every 900 ms, with a connected
// flag and the last failure's text for the screens. Nothing it does throws to callers.
class BrevianController : public ProductController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the arm's plug-in")
    Q_PROPERTY(bool connected READ connected NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorText NOTIFY changed)
    Q_PROPERTY(int gripper READ gripper NOTIFY changed)

public:
    static constexpr int kMinPulse = 0;
    static constexpr int kMaxPulse = 1000;
    static constexpr int kInitialPulse = 500;
    static constexpr int kInitialGripper = 200;
    static constexpr std::chrono::milliseconds kInitialMoveDuration{800};
    static constexpr std::chrono::milliseconds kPollInterval{900};
    static constexpr std::chrono::milliseconds kDebounce{120};

    // Takes the HTTP client the gateway uses (as a child) and starts the bootstrap: the
    // kinematics configuration once, a first poll, then polls every 900 ms.
    BrevianController(BrevianGateway gateway, QNetworkAccessManager *http, QObject *parent = nullptr);
    ~BrevianController() override;

    const BrevianGateway &gateway() const { return gateway_; }
    bool connected() const { return connected_; }
    const std::optional<QString> &errorMessage() const { return errorMessage_; }
    QString errorText() const { return errorMessage_.value_or(QString()); }
    int gripper() const { return gripper_; }
    std::chrono::milliseconds moveDuration() const { return moveDuration_; }
    const std::optional<BrevianState> &state() const { return state_; }
    const std::optional<BrevianGraspState> &grasp() const { return grasp_; }
    bool isDisposed() const { return disposed_; }

    int pulseOf(BrevianJoint joint) const;
    Q_INVOKABLE int pulseOfJoint(int joint) const { return pulseOf(BrevianJoint(joint)); }

    void setJoint(BrevianJoint joint, int pulse);
    void setGripper(int pulse);
    // Stores the given pulses (and the duration for this and every later command), then
    // sends at once; completes when that send has finished, well or not.
    QCoro::Task<> moveTo(int gripper, QMap<BrevianJoint, int> joints,
                         std::optional<std::chrono::milliseconds> duration = std::nullopt);
    // One poll of the gateway; polls may overlap, and only the latest-started result
    // that has arrived is shown.
    Q_INVOKABLE void refresh();
    QCoro::Task<> poll();
    QCoro::Task<> resetWorld();

    // Stops polling and any pending command and closes the HTTP client; late answers
    // change nothing and nothing is told afterwards.
    void dispose() override;

private:
    struct Signature {
        bool connected = false;
        std::optional<QString> error;
        std::optional<QList<double>> positions;
        std::optional<bool> attached;
        bool operator==(const Signature &) const = default;
    };

    QCoro::Task<> bootstrap();
    QCoro::Task<> send();
    void scheduleSend();
    void reportCommandOutcome(std::exception_ptr failure);
    void publishIfChanged();
    QList<std::pair<QString, int>> jointPulses() const;
    static int clampPulse(int pulse);

    BrevianGateway gateway_;
    QPointer<QNetworkAccessManager> http_;
    QMap<BrevianJoint, int> joints_;
    int gripper_ = kInitialGripper;
    std::chrono::milliseconds moveDuration_ = kInitialMoveDuration;
    std::optional<BrevianState> state_;
    std::optional<BrevianGraspState> grasp_;
    bool connected_ = false;
    std::optional<QString> errorMessage_;
    QTimer pollTimer_;
    QTimer debounceTimer_;
    std::optional<Signature> published_;
    // Polls are numbered as they start; a result older than one already shown is dropped.
    quint64 pollsStarted_ = 0;
    quint64 pollShown_ = 0;
    bool disposed_ = false;
};
