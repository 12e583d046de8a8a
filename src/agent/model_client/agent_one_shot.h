#pragma once

#include <QObject>

// Settles once; later attempts are ignored. Lets a call's finish, time-out, cancel and
// failure race safely: whichever settles it first decides. The waiter is woken from
// the event loop, never inside the emission that settled it, so the waiting frame may
// free the reply or timer whose signal got it there.
class AgentOneShot : public QObject {
    Q_OBJECT
public:
    bool isSettled() const { return settled_; }
    // True for the attempt that settled it.
    bool settle()
    {
        if (settled_)
            return false;
        settled_ = true;
        QMetaObject::invokeMethod(this, [this] { Q_EMIT settledNow(); }, Qt::QueuedConnection);
        return true;
    }

Q_SIGNALS:
    void settledNow();

private:
    bool settled_ = false;
};
