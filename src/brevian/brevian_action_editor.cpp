/*
 * Edits a list of servo frames, plays it on the controller and keeps it in named groups. Frames
 * are snapshots of the controller's pulses; playing sends one frame per runStep, and a single-shot
 * timer leads to the next. Store operations go through guard, which admits one at a time and turns
 * failures into notices, except the picker's listing, which reports to script callbacks. Questions
 * to the user leave as signals, and picked, confirmed and saveAs carry on from the answers.
 * Coroutines check that the editor still exists before touching it after a wait.
 */
#include "brevian/brevian_action_editor.h"

#include "brevian/brevian_action_group_exception.h"

#include "common/orvex_exception.h"

#include <QJSEngine>
#include <QtQml/qqml.h>

#include <charconv>

namespace {

// Shown for any failure that is not a BrevianActionGroupException and so has no message meant for
// the user.
const QString kBrevianEditorFailed = QStringLiteral("操作失败，请重试。");

// The order of the pulses in a frame: indexes 0 to 4 hold servos 1 to 5, index 5 the gripper.
// runStep reads frames back by these indexes, so both must change together.
const QList<int> &brevianServoOrder()
{
    static const QList<int> order{1, 2, 3, 4, 5, BrevianActionEditor::kGripperServo};
    return order;
}

QString brevianQuoted(const QString &name)
{
    return QStringLiteral("“") + name + QStringLiteral("”");
}

} // namespace

BrevianActionEditor::BrevianActionEditor(QObject *parent) : ProductOverviewLogin(parent)
{
    // These keys also define which servos setDeviation accepts.
    for (int servo : brevianServoOrder())
        deviations_.insert(servo, 0);
    runTimer_.setSingleShot(true);
    connect(&runTimer_, &QTimer::timeout, this, &BrevianActionEditor::onRunTimer);
}

// The store keeps no connection open; operations still under way finish on their own.
BrevianActionEditor::~BrevianActionEditor() = default;

void BrevianActionEditor::setController(BrevianController *controller)
{
    if (controller_ == controller)
        return;
    // Without this the previous controller would go on triggering changed here.
    if (controller_)
        disconnect(controller_, nullptr, this, nullptr);
    controller_ = controller;
    if (controller_)
        connect(controller_, &ProductController::changed, this, &BrevianActionEditor::changed);
    Q_EMIT changed();
}

// Created on first use. Operations hold their own shared reference, so the store survives an
// editor that is destroyed while they run.
std::shared_ptr<BrevianActionGroupStore> BrevianActionEditor::store()
{
    if (!store_)
        store_ = std::make_shared<BrevianActionGroupStore>(shellLogin());
    return store_;
}

void BrevianActionEditor::setTimeText(const QString &text)
{
    if (timeText_ == text)
        return;
    timeText_ = text;
    Q_EMIT changed();
}

// Text that is not a whole number, such as "" or "1.5", gives the default time. A negative number
// is taken as typed; runStep limits the wait to 0.
int BrevianActionEditor::frameTime() const
{
    bool ok = false;
    const int time = timeText_.toInt(&ok);
    return ok ? time : kDefaultFrameTime;
}

QVariantList BrevianActionEditor::frameList() const
{
    QVariantList list;
    for (const BrevianActionRow &frame : frames_) {
        QVariantList servos;
        for (int pulse : frame.servos)
            servos << pulse;
        list << QVariantMap{{QStringLiteral("time"), frame.time}, {QStringLiteral("servos"), servos}};
    }
    return list;
}

void BrevianActionEditor::setLoop(bool loop)
{
    if (loop_ == loop)
        return;
    loop_ = loop;
    Q_EMIT changed();
}

// Gives the length in seconds with at least one decimal: 1500 ms becomes "1.5", while 2000 ms is
// first written as "2" and then completed to "2.0".
QString BrevianActionEditor::totalText() const
{
    // Summed in 64 bits, as the int times of many frames could exceed an int.
    qint64 milliseconds = 0;
    for (const BrevianActionRow &frame : frames_)
        milliseconds += frame.time;
    const double seconds = double(milliseconds) / 1000.0;
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, written.ptr - buffer);
    if (!text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

QVariantMap BrevianActionEditor::deviationMap() const
{
    QVariantMap map;
    for (auto it = deviations_.cbegin(); it != deviations_.cend(); ++it)
        map.insert(QString::number(it.key()), it.value());
    return map;
}

// Servo numbers start at 1 and joints at 0, so servo 3 is joint 2. Without a controller the
// initial pulses are given, so frames can still be recorded.
int BrevianActionEditor::pulseOfServo(int servo) const
{
    if (!controller_)
        return servo == kGripperServo ? BrevianController::kInitialGripper : BrevianController::kInitialPulse;
    if (servo == kGripperServo)
        return controller_->gripper();
    return controller_->pulseOf(BrevianJoint(servo - 1));
}

// Emits nothing itself; the editor's changed signal follows the controller's, as connected in
// setController. Servo numbers outside the known ones are ignored.
void BrevianActionEditor::setPulse(int servo, int pulse)
{
    if (!controller_)
        return;
    if (servo == kGripperServo)
        controller_->setGripper(pulse);
    else if (servo >= 1 && servo <= 5)
        controller_->setJoint(BrevianJoint(servo - 1), pulse);
}

void BrevianActionEditor::setDeviation(int servo, int deviation)
{
    // Unknown servos are ignored, so the map keeps exactly the keys set in the constructor.
    if (!deviations_.contains(servo) || deviations_.value(servo) == deviation)
        return;
    deviations_[servo] = deviation;
    Q_EMIT changed();
}

void BrevianActionEditor::resetServos()
{
    if (!controller_)
        return;
    QMap<BrevianJoint, int> joints;
    for (const BrevianJointInfo &joint : brevianJoints())
        joints.insert(joint.joint, BrevianController::kInitialPulse);
    controller_->moveTo(BrevianController::kInitialGripper, joints); // not awaited: the controller reports failures
}

BrevianActionRow BrevianActionEditor::currentFrame() const
{
    BrevianActionRow frame{frameTime(), {}};
    for (int servo : brevianServoOrder())
        frame.servos << pulseOfServo(servo);
    return frame;
}

void BrevianActionEditor::addFrame()
{
    frames_ << currentFrame();
    selected_ = int(frames_.size()) - 1;
    Q_EMIT changed();
}

// The new frame takes the selected place and pushes the old one back: with frame 1 of 0 to 2
// selected, the new one becomes 1 and the former 1 becomes 2. With no selection it goes to the
// end.
void BrevianActionEditor::insertFrame()
{
    const int at = selected_ >= 0 && selected_ <= frames_.size() ? selected_ : int(frames_.size());
    frames_.insert(at, currentFrame());
    selected_ = at;
    Q_EMIT changed();
}

void BrevianActionEditor::updateFrame()
{
    if (selected_ < 0 || selected_ >= frames_.size())
        return;
    frames_[selected_] = currentFrame();
    Q_EMIT changed();
}

void BrevianActionEditor::deleteFrame()
{
    if (selected_ < 0 || selected_ >= frames_.size())
        return;
    frames_.removeAt(selected_);
    // The index stays, so the following frame becomes selected; after deleting the last of three,
    // index 2 is lowered to 1.
    selected_ = frames_.isEmpty() ? -1 : std::min(selected_, int(frames_.size()) - 1);
    Q_EMIT changed();
}

void BrevianActionEditor::deleteAll()
{
    frames_.clear();
    selected_ = -1;
    Q_EMIT changed();
}

// Swaps the selected frame with the one step places away, and the selection follows it. A target
// outside the list changes nothing.
void BrevianActionEditor::move(int step)
{
    const int target = selected_ + step;
    if (selected_ < 0 || selected_ >= frames_.size() || target < 0 || target >= frames_.size())
        return;
    frames_.swapItemsAt(selected_, target);
    selected_ = target;
    Q_EMIT changed();
}

void BrevianActionEditor::select(int index)
{
    if (index < 0 || index >= frames_.size() || index == selected_)
        return;
    selected_ = index;
    Q_EMIT changed();
}

void BrevianActionEditor::toggleRun()
{
    if (running_) {
        stopRun();
        return;
    }
    if (frames_.isEmpty()) {
        Q_EMIT notice(QStringLiteral("请先添加动作。"));
        return;
    }
    // Playing starts at the selected frame, not necessarily at the first.
    startRun(selected_ >= 0 ? selected_ : 0);
}

void BrevianActionEditor::startRun(int position)
{
    running_ = true;
    runPosition_ = position;
    // Each start takes a new number. A step of an earlier run that is still waiting for its move
    // then finds its number outdated and ends, so two runs never advance together.
    const quint64 run = ++runNumber_;
    Q_EMIT changed();
    runStep(run);
}

QCoro::Task<> BrevianActionEditor::runStep(quint64 run)
{
    if (!running_ || run != runNumber_ || frames_.isEmpty())
        co_return;
    if (runPosition_ >= frames_.size())
        runPosition_ = 0;
    selected_ = runPosition_;
    Q_EMIT changed();
    // A copy, because the list may be edited while the move is awaited.
    const BrevianActionRow frame = frames_.at(runPosition_);
    if (controller_) {
        QMap<BrevianJoint, int> joints;
        // The joint's number doubles as the index into the frame, as laid down by
        // brevianServoOrder.
        for (const BrevianJointInfo &joint : brevianJoints())
            joints.insert(joint.joint, frame.servos.value(int(joint.joint)));
        QPointer<BrevianActionEditor> self(this);
        auto sending = controller_->moveTo(frame.servos.value(5), joints, std::chrono::milliseconds(frame.time));
        co_await sending;
        if (!self)
            co_return;
    }
    // The run may have been stopped or replaced during the move; starting the timer then would
    // revive it.
    if (!running_ || run != runNumber_)
        co_return;
    // The wait begins only after moveTo has completed, so the move's own waiting comes on top of
    // the frame's time.
    runTimer_.start(std::max(0, frame.time));
}

void BrevianActionEditor::onRunTimer()
{
    if (!running_)
        return;
    ++runPosition_;
    // With three frames, position 2 advances to 3: the run ends there, or goes back to 0 when
    // looping. The size is read anew, so frames added or deleted during the run count.
    if (runPosition_ >= frames_.size()) {
        if (!loop_) {
            stopRun();
            return;
        }
        runPosition_ = 0;
    }
    runStep(runNumber_);
}

// A move already handed to the controller is not recalled; its waiting step sees running_ false
// and ends without restarting the timer.
void BrevianActionEditor::stopRun()
{
    runTimer_.stop();
    if (!running_)
        return;
    running_ = false;
    Q_EMIT changed();
}

void BrevianActionEditor::powerOffNote()
{
    Q_EMIT notice(QStringLiteral("模拟环境已忽略掉电指令"));
}

void BrevianActionEditor::deviationNote()
{
    Q_EMIT notice(QStringLiteral("舵机偏差校准仅真机可用"));
}

void BrevianActionEditor::exitNote()
{
    Q_EMIT notice(QStringLiteral("请用侧栏左上角的返回按钮离开工作台"));
}

// Runs one store operation with busy_ set around it. The result is empty when another operation is
// under way, when the action throws, or when the editor is destroyed meanwhile. A call turned away
// by busy_ gives no notice; silent mutes only the notice of a failure.
template <typename T>
QCoro::Task<std::optional<T>> BrevianActionEditor::guard(std::function<QCoro::Task<T>()> action, bool silent)
{
    if (busy_)
        co_return std::nullopt;
    busy_ = true;
    Q_EMIT changed();
    QPointer<BrevianActionEditor> self(this);
    std::optional<T> result;
    std::optional<QString> failure;
    try {
        // action is a by-value parameter, so it lives in this coroutine's frame and its captures
        // stay valid while the task it started is suspended.
        auto running = action();
        result = co_await running;
    } catch (const BrevianActionGroupException &error) {
        failure = error.message();
    } catch (...) {
        failure = kBrevianEditorFailed;
    }
    if (!self)
        co_return std::nullopt;
    // Cleared before the notice and the return, so a caller can start its next guarded operation
    // straight away.
    busy_ = false;
    Q_EMIT changed();
    if (failure && !silent)
        Q_EMIT notice(*failure);
    co_return result;
}

// Gives an action without a result the value true, so that a filled optional means it succeeded.
QCoro::Task<bool> BrevianActionEditor::guardDone(std::function<QCoro::Task<>()> action)
{
    auto running = guard<bool>([action]() -> QCoro::Task<bool> {
        auto acting = action();
        co_await acting;
        co_return true;
    });
    co_return (co_await running).has_value();
}

QCoro::Task<> BrevianActionEditor::refreshGroupsNow(bool silent)
{
    QPointer<BrevianActionEditor> self(this);
    auto store = this->store();
    auto listing = guard<QStringList>([store] { return store->list(); }, silent);
    const std::optional<QStringList> names = co_await listing;
    if (!self || !names)
        co_return;
    // Must come before the choice below: if the current group has vanished it is reset here, and
    // the first remaining one takes its place.
    adoptGroupNames(*names);
    if (!currentGroup_ && !groupNames_.isEmpty())
        currentGroup_ = groupNames_.first();
    Q_EMIT changed();
}

// Emits nothing; both callers emit changed after it.
void BrevianActionEditor::adoptGroupNames(const QStringList &names)
{
    groupNames_ = names;
    if (currentGroup_ && !groupNames_.contains(*currentGroup_))
        currentGroup_.reset();
}

void BrevianActionEditor::refreshGroups(bool silent)
{
    refreshGroupsNow(silent);
}

void BrevianActionEditor::chooseGroup(const QString &name)
{
    currentGroup_ = name;
    Q_EMIT changed();
}

QCoro::Task<bool> BrevianActionEditor::loadFrames(QString name)
{
    QPointer<BrevianActionEditor> self(this);
    auto store = this->store();
    auto reading = guard<QList<BrevianActionRow>>([store, name] { return store->read(name); });
    const std::optional<QList<BrevianActionRow>> rows = co_await reading;
    if (!self || !rows)
        co_return false;
    // Reached only after a successful read, so a failed one leaves the list, selection and current
    // group as they were.
    frames_ = *rows;
    selected_ = frames_.isEmpty() ? -1 : 0;
    currentGroup_ = name;
    Q_EMIT changed();
    Q_EMIT notice(QStringLiteral("已载入") + brevianQuoted(name) + QStringLiteral("（") + QString::number(frames_.size())
                  + QStringLiteral(" 个动作）"));
    co_return true;
}

QCoro::Task<> BrevianActionEditor::concatNow(QString name)
{
    QPointer<BrevianActionEditor> self(this);
    auto store = this->store();
    auto reading = guard<QList<BrevianActionRow>>([store, name] { return store->read(name); });
    const std::optional<QList<BrevianActionRow>> rows = co_await reading;
    if (!self || !rows)
        co_return;
    // Appended at the end; the selection stays where it was.
    frames_ << *rows;
    currentGroup_ = name;
    Q_EMIT changed();
    Q_EMIT notice(QStringLiteral("已串联") + brevianQuoted(name) + QStringLiteral("（+") + QString::number(rows->size())
                  + QStringLiteral(" 个动作）"));
}

void BrevianActionEditor::openGroup()
{
    Q_EMIT pickRequested(Open);
}

// Uses the current group directly and asks for a choice only when there is none.
void BrevianActionEditor::runGroup()
{
    if (currentGroup_)
        pickedNow(Run, *currentGroup_);
    else
        Q_EMIT pickRequested(Run);
}

void BrevianActionEditor::concatGroup()
{
    if (currentGroup_)
        pickedNow(Concat, *currentGroup_);
    else
        Q_EMIT pickRequested(Concat);
}

void BrevianActionEditor::deleteGroup()
{
    if (currentGroup_)
        askDelete(*currentGroup_);
    else
        Q_EMIT pickRequested(Delete);
}

// Deletes nothing itself; the removal happens in confirmedNow, which needs the same purpose and
// name back.
void BrevianActionEditor::askDelete(const QString &name)
{
    Q_EMIT confirmRequested(Delete, name, QStringLiteral("删除动作组") + brevianQuoted(name) + QStringLiteral("？"),
                            QStringLiteral("删除后无法恢复。"), QStringLiteral("删除"));
}

void BrevianActionEditor::deleteAllGroups()
{
    if (groupNames_.isEmpty()) {
        Q_EMIT notice(QStringLiteral("没有可删除的动作组"));
        return;
    }
    Q_EMIT confirmRequested(DeleteAll, QString(), QStringLiteral("删除全部动作组？"),
                            QStringLiteral("全部动作组将被删除，无法恢复。"), QStringLiteral("全部删除"));
}

void BrevianActionEditor::picked(int purpose, const QString &name)
{
    pickedNow(Purpose(purpose), name);
}

QCoro::Task<> BrevianActionEditor::pickedNow(Purpose purpose, QString name)
{
    if (name.isEmpty())
        co_return;
    switch (purpose) {
    case Open: {
        auto loading = loadFrames(name);
        co_await loading;
        break;
    }
    case Run: {
        QPointer<BrevianActionEditor> self(this);
        auto loading = loadFrames(name);
        const bool loaded = co_await loading;
        // Loading can take a while, in which a run may have begun; that run is not restarted.
        if (self && loaded && !frames_.isEmpty() && !running_)
            startRun(0);
        break;
    }
    case Concat: {
        auto concatenating = concatNow(name);
        co_await concatenating;
        break;
    }
    case Delete:
        askDelete(name);
        break;
    // Needs no picked name; it is handled through the confirmation alone.
    case DeleteAll:
        break;
    }
}

void BrevianActionEditor::saveGroup()
{
    if (frames_.isEmpty()) {
        Q_EMIT notice(QStringLiteral("动作列表为空，无法保存"));
        return;
    }
    Q_EMIT saveNameRequested(currentGroupText());
}

void BrevianActionEditor::saveAs(const QString &name)
{
    saveAsNow(name);
}

QCoro::Task<> BrevianActionEditor::saveAsNow(QString typed)
{
    const QString name = typed.trimmed();
    if (name.isEmpty())
        co_return;
    QPointer<BrevianActionEditor> self(this);
    auto store = this->store();
    // A snapshot, so edits made while saving do not get into the stored group.
    const QList<BrevianActionRow> rows = frames_;
    auto saving = guardDone([store, name, rows] { return store->save(name, rows); });
    const bool saved = co_await saving;
    if (!self || !saved)
        co_return;
    Q_EMIT notice(QStringLiteral("已保存") + brevianQuoted(name));
    auto refreshing = refreshGroupsNow(false);
    co_await refreshing;
    if (!self)
        co_return;
    // Set after the refresh, which could otherwise have replaced it. It is set even if the refresh
    // failed, since the save itself succeeded.
    currentGroup_ = name;
    Q_EMIT changed();
}

void BrevianActionEditor::confirmed(int purpose, const QString &name)
{
    confirmedNow(Purpose(purpose), name);
}

QCoro::Task<> BrevianActionEditor::confirmedNow(Purpose purpose, QString name)
{
    QPointer<BrevianActionEditor> self(this);
    auto store = this->store();
    bool done = false;
    if (purpose == Delete) {
        auto deleting = guardDone([store, name] { return store->remove(name); });
        done = co_await deleting;
    } else if (purpose == DeleteAll) {
        auto deleting = guardDone([store] { return store->removeAll(); });
        done = co_await deleting;
    }
    // A purpose other than the two deletions also leaves done false and ends here.
    if (!self || !done)
        co_return;
    auto refreshing = refreshGroupsNow(false);
    co_await refreshing;
}

// Rethrows the failure to sort it by type. Handlers are tried in order, so a group exception shows
// its own message before the general forms with a prefix apply.
QString BrevianActionEditor::pickerFailureText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const BrevianActionGroupException &error) {
        return error.message();
    } catch (const OrvexException &error) {
        return QStringLiteral("读取动作组失败：") + error.toString();
    } catch (const std::exception &error) {
        return QStringLiteral("读取动作组失败：") + QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("读取动作组失败：未知错误");
    }
}

// Bypasses guard, so the picker can list groups while another operation is busy, and failures
// reach onFailed, not a notice.
void BrevianActionEditor::listForPicker(QJSValue onListed, QJSValue onFailed)
{
    QPointer<BrevianActionEditor> self(this);
    auto store = this->store();
    [](QPointer<BrevianActionEditor> self, std::shared_ptr<BrevianActionGroupStore> store, QJSValue onListed,
       QJSValue onFailed) -> QCoro::Task<> {
        QStringList names;
        std::optional<QString> failure;
        try {
            auto listing = store->list();
            names = co_await listing;
        } catch (...) {
            failure = pickerFailureText(std::current_exception());
        }
        // The engine is found through the editor; if the editor is gone or has no engine, neither
        // callback is called.
        QJSEngine *engine = self ? qjsEngine(self.data()) : nullptr;
        if (!engine)
            co_return;
        if (failure)
            onFailed.call({QJSValue(*failure)});
        else
            onListed.call({engine->toScriptValue(names)});
    }(self, std::move(store), std::move(onListed), std::move(onFailed));
}

// Unlike a refresh, this does not choose a group when none is current.
void BrevianActionEditor::pickerListed(const QStringList &names)
{
    adoptGroupNames(names);
    Q_EMIT changed();
}
