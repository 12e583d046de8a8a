#pragma once

#include "dovrel/dovrel_remote_commands.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <optional>

// One key of the humanoid's keyboard control: the group it runs and whether the group
// runs while the key is held (W and S walk until released).
struct DovrelKeyBinding {
    QString action;
    bool hold = false;
    QString badge; // the key's badge in the legend
};

// The keyboard mode's keys: a press of a bound key runs its group once (a held W or S
// endlessly, with the repeat count 0) and fills its badge; a release empties the badge
// and stops a held walk. Key repeats do nothing, also X11's release-and-press pairs
// that reach Qt unmarked (the press was not yet queued when the release was read): a
// release takes effect only when no press of the same key follows within
// kRepeatPairMs. A walk whose key-up can no longer arrive (focus lost, the window
// deactivated, the mode or the panel left, this state discarded) is stopped once.
class DovrelKeyboardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DovrelRemoteCommands *commands READ commands WRITE setCommands NOTIFY commandsChanged)
    Q_PROPERTY(QStringList pressed READ pressed NOTIFY pressedChanged)

public:
    static constexpr int kRepeatPairMs = 40;

    explicit DovrelKeyboardState(QObject *parent = nullptr);
    ~DovrelKeyboardState() override;

    // The binding of a Qt key (right Shift is Shift; keypad digits are not bound).
    static std::optional<DovrelKeyBinding> bindingFor(int key, Qt::KeyboardModifiers modifiers);

    DovrelRemoteCommands *commands() const { return commands_; }
    void setCommands(DovrelRemoteCommands *commands);
    // The badges shown pressed.
    QStringList pressed() const;

    // True when the key is bound (its event is taken), false to let it pass on.
    Q_INVOKABLE bool keyPressed(int key, int modifiers, bool autoRepeat);
    Q_INVOKABLE bool keyReleased(int key, int modifiers, bool autoRepeat);
    // Forgets every held key; one stop when a walk was held.
    Q_INVOKABLE void releaseAll();

Q_SIGNALS:
    void commandsChanged();
    void pressedChanged();

private:
    void release(int key);
    void releasePending();

    QPointer<DovrelRemoteCommands> commands_;
    QSet<int> held_;
    QSet<int> releasing_; // released, unless a press of the same key follows at once
    QTimer releaseTimer_;
    QStringList pressed_;
};
