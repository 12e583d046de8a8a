/*
 * Keeps the target pulses of one arm, sends them to the gateway and mirrors the arm's answers for
 * the screens. Setters store a clamped pulse, emit changed and restart the debounce timer, whose
 * timeout sends the whole set; moveTo sends at once. Polls run beside this and write state_,
 * grasp_, connected_ and errorMessage_, the last of which commands write too. Coroutines that call
 * the gateway use a copy in their own frame and check a QPointer to the controller after waiting,
 * before they touch a member; once disposed_ is set they change nothing.
 */
#include "brevian/brevian_controller.h"

#include "brevian/brevian_gateway_exception.h"

#include <algorithm>

namespace {

const QString kBrevianGeneralFailure = QStringLiteral("机械臂通信异常。");

// failure must not be null, since rethrowing an empty exception_ptr is undefined; both callers
// test it first. Rethrowing recovers the type: a gateway exception gives its own sentence, and
// anything else, such as a JSON type error, gives the general one.
QString brevianFailureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const BrevianGatewayException &error) {
        return error.message();
    } catch (...) {
        return kBrevianGeneralFailure;
    }
}

} // namespace

BrevianController::BrevianController(BrevianGateway gateway, QNetworkAccessManager *http, QObject *parent)
    : ProductController(parent), gateway_(std::move(gateway)), http_(http)
{
    if (http_)
        http_->setParent(this);
    // Every joint gets an entry up front, so the first command already names all five.
    for (const BrevianJointInfo &joint : brevianJoints())
        joints_.insert(joint.joint, kInitialPulse);
    pollTimer_.setInterval(kPollInterval);
    QObject::connect(&pollTimer_, &QTimer::timeout, this, &BrevianController::refresh);
    debounceTimer_.setSingleShot(true);
    debounceTimer_.setInterval(kDebounce);
    QObject::connect(&debounceTimer_, &QTimer::timeout, this, [this] { send(); });
    bootstrap(); // not awaited: the screens follow `changed`
}

BrevianController::~BrevianController()
{
    dispose();
}

int BrevianController::clampPulse(int pulse)
{
    return std::clamp(pulse, kMinPulse, kMaxPulse);
}

int BrevianController::pulseOf(BrevianJoint joint) const
{
    return joints_.value(joint, kInitialPulse);
}

QList<std::pair<QString, int>> BrevianController::jointPulses() const
{
    QList<std::pair<QString, int>> pulses;
    for (auto it = joints_.cbegin(); it != joints_.cend(); ++it)
        pulses.append({brevianJointInfo(it.key()).key, it.value()});
    return pulses;
}

QCoro::Task<> BrevianController::bootstrap()
{
    QPointer<BrevianController> self(this);
    const BrevianGateway gateway = gateway_;
    try {
        auto reading = gateway.getConfig();
        co_await reading; // only asked so the gateway loads it; the answer is not kept
    } catch (...) {
    }
    if (!self || disposed_)
        co_return;
    auto polling = poll();
    co_await polling;
    if (!self || disposed_)
        co_return;
    // Starting only now puts the first timed poll 900 ms after the first one has ended.
    pollTimer_.start();
}

void BrevianController::refresh()
{
    poll(); // not awaited
}

QCoro::Task<> BrevianController::poll()
{
    if (disposed_)
        co_return;
    QPointer<BrevianController> self(this);
    // Example: polls 1 and 2 overlap and 2 ends first, so pollShown_ becomes 2; when 1 arrives, 1
    // < 2 and it is dropped.
    const quint64 number = ++pollsStarted_;
    const BrevianGateway gateway = gateway_;
    std::optional<BrevianState> state;
    std::optional<BrevianGraspState> grasp;
    std::exception_ptr failure;
    try {
        auto reading = gateway.getState();
        state = co_await reading;
    } catch (...) {
        failure = std::current_exception();
    }
    // The grasp is asked for only after a good state reading, and its own failure is ignored: the
    // poll still counts as connected and grasp_ keeps its last value.
    if (!failure) {
        try {
            auto reading = gateway.graspState();
            grasp = co_await reading;
        } catch (...) {
        }
    }
    if (!self || disposed_ || number < pollShown_)
        co_return;
    pollShown_ = number;
    if (failure) {
        connected_ = false;
        errorMessage_ = brevianFailureText(failure);
    } else {
        state_ = std::move(state);
        if (grasp)
            grasp_ = std::move(grasp);
        connected_ = true;
        errorMessage_.reset();
    }
    publishIfChanged();
}

void BrevianController::publishIfChanged()
{
    // These four values decide whether a poll emits changed; a poll that differs just in its scene
    // objects stays silent. published_ starts empty, so the first poll shown always emits.
    Signature signature;
    signature.connected = connected_;
    signature.error = errorMessage_;
    if (state_)
        signature.positions = state_->positions;
    if (grasp_)
        signature.attached = grasp_->attached;
    if (published_ == signature)
        return;
    published_ = signature;
    Q_EMIT changed();
}

void BrevianController::setJoint(BrevianJoint joint, int pulse)
{
    if (disposed_)
        return;
    joints_[joint] = clampPulse(pulse);
    Q_EMIT changed();
    scheduleSend();
}

void BrevianController::setGripper(int pulse)
{
    if (disposed_)
        return;
    gripper_ = clampPulse(pulse);
    Q_EMIT changed();
    scheduleSend();
}

void BrevianController::scheduleSend()
{
    // With changes less than 120 ms apart, one command goes out 120 ms after the last, carrying
    // the pulses held at that moment.
    debounceTimer_.start(); // restarts a pending one
}

QCoro::Task<> BrevianController::moveTo(int gripper, QMap<BrevianJoint, int> joints,
                                         std::optional<std::chrono::milliseconds> duration)
{
    if (disposed_)
        co_return;
    // Joints missing from the map keep their pulse, and the command still carries all five.
    for (auto it = joints.cbegin(); it != joints.cend(); ++it)
        joints_[it.key()] = clampPulse(it.value());
    gripper_ = clampPulse(gripper);
    if (duration)
        moveDuration_ = *duration;
    Q_EMIT changed();
    auto sending = send();
    co_await sending;
}

QCoro::Task<> BrevianController::send()
{
    if (disposed_)
        co_return;
    QPointer<BrevianController> self(this);
    const BrevianGateway gateway = gateway_;
    std::exception_ptr failure;
    try {
        auto sending = gateway.command(moveDuration_, gripper_, jointPulses());
        co_await sending;
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        reportCommandOutcome(failure);
}

QCoro::Task<> BrevianController::resetWorld()
{
    if (disposed_)
        co_return;
    QPointer<BrevianController> self(this);
    const BrevianGateway gateway = gateway_;
    std::exception_ptr failure;
    try {
        auto resetting = gateway.resetWorld();
        co_await resetting;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    reportCommandOutcome(failure);
    auto polling = poll();
    co_await polling;
}

void BrevianController::reportCommandOutcome(std::exception_ptr failure)
{
    if (disposed_)
        return;
    if (failure) {
        errorMessage_ = brevianFailureText(failure);
        Q_EMIT changed();
    } else if (errorMessage_) {
        errorMessage_.reset();
        Q_EMIT changed();
    }
}

void BrevianController::dispose()
{
    if (disposed_)
        return;
    // Set before the client is deleted, since that ends open requests and the coroutines waiting
    // on them must find the flag when they resume.
    disposed_ = true;
    pollTimer_.stop();
    debounceTimer_.stop();
    delete http_.data(); // requests in flight end as unreachable and are ignored
}
