#pragma once

#include "brevian/brevian_action_group_store.h"
#include "brevian/brevian_action_row.h"
#include "brevian/brevian_controller.h"
#include "products/overview/product_overview_login.h"

#include <QJSValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

// The state of the arm's "上位机" panel: posing servo by servo through the arm's
// controller, frames recorded from the pose, their timed playback on the arm, and the
// action groups kept on the robot (through an action-group store made on first use).
// Questions for the user (a group to pick, a name, a confirmation) go out as signals;
// the view answers with picked(), saveAs() and confirmed(). Toasts go out as notice().
class BrevianActionEditor : public ProductOverviewLogin {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(BrevianController *controller READ controller WRITE setController NOTIFY changed)
    Q_PROPERTY(QString timeText READ timeText WRITE setTimeText NOTIFY changed)
    Q_PROPERTY(QVariantList frames READ frameList NOTIFY changed)
    Q_PROPERTY(int frameCount READ frameCount NOTIFY changed)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY changed)
    Q_PROPERTY(bool loop READ loop WRITE setLoop NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    Q_PROPERTY(QStringList groupNames READ groupNames NOTIFY changed)
    Q_PROPERTY(QString currentGroup READ currentGroupText NOTIFY changed)
    Q_PROPERTY(QVariantMap deviations READ deviationMap NOTIFY changed)

public:
    // Why a group is being picked or a deletion confirmed.
    enum Purpose { Open, Run, Concat, Delete, DeleteAll };
    Q_ENUM(Purpose)

    static constexpr int kGripperServo = 10;
    static constexpr int kDefaultFrameTime = 1000;

    explicit BrevianActionEditor(QObject *parent = nullptr);
    ~BrevianActionEditor() override;

    BrevianController *controller() const { return controller_; }
    void setController(BrevianController *controller);

    const QString &timeText() const { return timeText_; }
    void setTimeText(const QString &text);
    // The time field as a number; 1000 when it is not one.
    int frameTime() const;
    const QList<BrevianActionRow> &frames() const { return frames_; }
    QVariantList frameList() const;
    int frameCount() const { return int(frames_.size()); }
    int selectedIndex() const { return selected_; }
    bool loop() const { return loop_; }
    void setLoop(bool loop);
    bool running() const { return running_; }
    bool busy() const { return busy_; }
    // The frames' total in seconds: the shortest decimal that reads back as the same
    // number, with at least one digit after the point.
    QString totalText() const;
    const QStringList &groupNames() const { return groupNames_; }
    const std::optional<QString> &currentGroup() const { return currentGroup_; }
    QString currentGroupText() const { return currentGroup_.value_or(QString()); }
    QVariantMap deviationMap() const;
    Q_INVOKABLE int deviationOf(int servo) const { return deviations_.value(servo); }
    // The controller's pulse of servo 1..5 or of the gripper (10).
    Q_INVOKABLE int pulseOfServo(int servo) const;

    // Posing.
    Q_INVOKABLE void setPulse(int servo, int pulse);
    Q_INVOKABLE void setDeviation(int servo, int deviation);
    Q_INVOKABLE void resetServos();

    // Frames (nothing is sent to the arm).
    Q_INVOKABLE void addFrame();
    Q_INVOKABLE void insertFrame();
    Q_INVOKABLE void updateFrame();
    Q_INVOKABLE void deleteFrame();
    Q_INVOKABLE void deleteAll();
    Q_INVOKABLE void move(int step);
    Q_INVOKABLE void select(int index);

    // Playing.
    Q_INVOKABLE void toggleRun();
    Q_INVOKABLE void stopRun();

    // Buttons that only answer with a note.
    Q_INVOKABLE void powerOffNote();
    Q_INVOKABLE void deviationNote();
    Q_INVOKABLE void exitNote();

    // Groups on the robot. Each store call runs alone: one started while another runs is
    // dropped without a word.
    Q_INVOKABLE void openGroup();
    Q_INVOKABLE void runGroup();
    Q_INVOKABLE void concatGroup();
    Q_INVOKABLE void saveGroup();
    Q_INVOKABLE void deleteGroup();
    Q_INVOKABLE void deleteAllGroups();
    Q_INVOKABLE void refreshGroups(bool silent = false);
    Q_INVOKABLE void chooseGroup(const QString &name);
    // The view's answers: a picked group (empty: cancelled), a name for saving (empty:
    // cancelled), a confirmed deletion.
    Q_INVOKABLE void picked(int purpose, const QString &name);
    Q_INVOKABLE void saveAs(const QString &name);
    Q_INVOKABLE void confirmed(int purpose, const QString &name);
    // The group picker's loader, outside the one-at-a-time rule: onListed(names) or
    // onFailed(text) is called when the listing ends.
    Q_INVOKABLE void listForPicker(QJSValue onListed, QJSValue onFailed);
    // The picker listed the groups: they become the panel's, and a current group no
    // longer listed is cleared.
    Q_INVOKABLE void pickerListed(const QStringList &names);

    // The same operations, awaitable.
    QCoro::Task<> pickedNow(Purpose purpose, QString name);
    QCoro::Task<> saveAsNow(QString name);
    QCoro::Task<> confirmedNow(Purpose purpose, QString name);
    QCoro::Task<> refreshGroupsNow(bool silent);
    // Text of a listing failure in the picker.
    static QString pickerFailureText(const std::exception_ptr &failure);

Q_SIGNALS:
    void changed();
    void notice(const QString &message);
    void pickRequested(int purpose);
    void saveNameRequested(const QString &prefill);
    void confirmRequested(int purpose, const QString &name, const QString &title, const QString &message,
                          const QString &confirmLabel);

private:
    std::shared_ptr<BrevianActionGroupStore> store();
    BrevianActionRow currentFrame() const;
    // Runs the store call unless one runs already; failures become toasts (none when
    // silent) and give nothing.
    template <typename T>
    QCoro::Task<std::optional<T>> guard(std::function<QCoro::Task<T>()> action, bool silent = false);
    // The same for a call that gives nothing: true when it ran and succeeded.
    QCoro::Task<bool> guardDone(std::function<QCoro::Task<>()> action);
    // The listed groups become the panel's; a current group no longer listed is cleared.
    void adoptGroupNames(const QStringList &names);
    QCoro::Task<bool> loadFrames(QString name);
    QCoro::Task<> concatNow(QString name);
    void startRun(int position);
    QCoro::Task<> runStep(quint64 run);
    void onRunTimer();
    void askDelete(const QString &name);

    QPointer<BrevianController> controller_;
    QString timeText_ = QString::number(kDefaultFrameTime);
    QList<BrevianActionRow> frames_;
    QMap<int, int> deviations_;
    int selected_ = -1;
    bool loop_ = false;
    bool running_ = false;
    int runPosition_ = 0;
    // Each start of a run is numbered: a step of an earlier run stops where it wakes.
    quint64 runNumber_ = 0;
    QTimer runTimer_;
    std::shared_ptr<BrevianActionGroupStore> store_;
    QStringList groupNames_;
    std::optional<QString> currentGroup_;
    bool busy_ = false;
};
