/*
 * Maps key events to action groups and tracks which keys are down. A press enters the held set and
 * runs its group; a release only joins a waiting set, and the timer's expiry makes it real. The
 * held set decides whether an event counts, while the badge list is only what the legend shows.
 */
#include "dovrel/dovrel_keyboard_state.h"

#include "dovrel/dovrel_remote_commands.h"

#include <QHash>

#include <utility>

namespace {

const QHash<int, DovrelKeyBinding> &dovrelKeyBindings()
{
    static const QHash<int, DovrelKeyBinding> bindings{
        {Qt::Key_W, {QStringLiteral("go_forward"), true, QStringLiteral("W")}},
        {Qt::Key_S, {QStringLiteral("back_fast"), true, QStringLiteral("S")}},
        {Qt::Key_A, {QStringLiteral("turn_left"), false, QStringLiteral("A")}},
        {Qt::Key_D, {QStringLiteral("turn_right"), false, QStringLiteral("D")}},
        {Qt::Key_Q, {QStringLiteral("left_move_fast"), false, QStringLiteral("Q")}},
        {Qt::Key_E, {QStringLiteral("right_move_fast"), false, QStringLiteral("E")}},
        {Qt::Key_Space, {QStringLiteral("stepping"), false, QStringLiteral("Space")}},
        {Qt::Key_Shift, {QStringLiteral("stand_slow"), false, QStringLiteral("Shift")}},
        {Qt::Key_1, {QStringLiteral("wave"), false, QStringLiteral("1")}},
        {Qt::Key_2, {QStringLiteral("bow"), false, QStringLiteral("2")}},
        {Qt::Key_3, {QStringLiteral("twist"), false, QStringLiteral("3")}},
        {Qt::Key_4, {QStringLiteral("chest"), false, QStringLiteral("4")}},
        {Qt::Key_5, {QStringLiteral("stand_up_front"), false, QStringLiteral("5")}},
    };
    return bindings;
}

} // namespace

DovrelKeyboardState::DovrelKeyboardState(QObject *parent) : QObject(parent)
{
    releaseTimer_.setSingleShot(true);
    // One timer serves all keys, and each new release restarts it: with W released at 0 ms and A
    // at 30 ms, both take effect at about 70 ms.
    releaseTimer_.setInterval(kRepeatPairMs);
    connect(&releaseTimer_, &QTimer::timeout, this, &DovrelKeyboardState::releasePending);
}

DovrelKeyboardState::~DovrelKeyboardState()
{
    releaseAll();
}

std::optional<DovrelKeyBinding> DovrelKeyboardState::bindingFor(int key, Qt::KeyboardModifiers modifiers)
{
    // Qt gives both Shift keys as Key_Shift; a keypad digit carries the keypad modifier.
    if (key >= Qt::Key_0 && key <= Qt::Key_9 && modifiers.testFlag(Qt::KeypadModifier))
        return std::nullopt;
    const auto found = dovrelKeyBindings().constFind(key);
    if (found == dovrelKeyBindings().cend())
        return std::nullopt;
    // The caller gets a copy, not a reference into the shared table.
    return *found;
}

void DovrelKeyboardState::setCommands(DovrelRemoteCommands *commands)
{
    if (commands_ == commands)
        return;
    commands_ = commands;
    Q_EMIT commandsChanged();
}

QStringList DovrelKeyboardState::pressed() const
{
    return pressed_;
}

bool DovrelKeyboardState::keyPressed(int key, int modifiers, bool autoRepeat)
{
    const std::optional<DovrelKeyBinding> binding = bindingFor(key, Qt::KeyboardModifiers(modifiers));
    if (!binding)
        return false;
    // The press of a repeat pair: the key never went up.
    if (releasing_.remove(key))
        return true;
    // A marked repeat never starts a group, so a key still down after releaseAll() has to be
    // pressed anew.
    if (autoRepeat || held_.contains(key))
        return true;
    held_.insert(key);
    // W gives run("go_forward", 0, true), which walks until stopped; A gives run("turn_left", 1,
    // false). Without a commands object the key still counts as held and shows its badge.
    if (commands_)
        commands_->run(binding->action, binding->hold ? 0 : 1, binding->hold);
    if (!pressed_.contains(binding->badge)) {
        pressed_ << binding->badge;
        Q_EMIT pressedChanged();
    }
    return true;
}

bool DovrelKeyboardState::keyReleased(int key, int modifiers, bool autoRepeat)
{
    const std::optional<DovrelKeyBinding> binding = bindingFor(key, Qt::KeyboardModifiers(modifiers));
    if (!binding)
        return false;
    // A release of a key not held (its press went elsewhere, or was forgotten) is no stop.
    if (autoRepeat || !held_.contains(key))
        return true;
    releasing_.insert(key);
    releaseTimer_.start();
    return true;
}

void DovrelKeyboardState::releasePending()
{
    // The set is emptied before the loop, so a listener reacting to a release can change it
    // without disturbing the iteration.
    const QSet<int> keys = std::exchange(releasing_, {});
    for (const int key : keys)
        release(key);
}

void DovrelKeyboardState::release(int key)
{
    // A listener may have called releaseAll() while an earlier key of the same batch was released;
    // the remaining keys then need nothing more.
    if (!held_.remove(key))
        return;
    const DovrelKeyBinding binding = dovrelKeyBindings().value(key);
    if (binding.hold && commands_)
        commands_->stop();
    if (pressed_.removeAll(binding.badge) > 0)
        Q_EMIT pressedChanged();
}

void DovrelKeyboardState::releaseAll()
{
    bool walking = false;
    // Worked out before the set is cleared, and as one flag, so W and S held together still give a
    // single stop.
    for (const int key : std::as_const(held_))
        walking = walking || dovrelKeyBindings().value(key).hold;
    held_.clear();
    releasing_.clear();
    // Without this a timer left running from an old release could cut short the wait of a later
    // one.
    releaseTimer_.stop();
    if (!pressed_.isEmpty()) {
        pressed_.clear();
        Q_EMIT pressedChanged();
    }
    if (walking && commands_)
        commands_->stop();
}
