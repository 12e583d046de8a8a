#pragma once

#include <QObject>

// The user's stop for one run. Fires at most once; a call handed a signal that has
// already fired ends as soon as it looks at it.
class AgentCancelSignal : public QObject {
    Q_OBJECT
public:
    bool isFired() const { return fired_; }
    void fire()
    {
        if (fired_)
            return;
        fired_ = true;
        Q_EMIT firedNow();
    }

Q_SIGNALS:
    void firedNow();

private:
    bool fired_ = false;
};
