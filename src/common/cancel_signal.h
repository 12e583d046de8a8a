#pragma once

#include <QObject>

// The stop of one run (an agent turn, a download, an install). Each run has its own, so a
// stop meant for a run that is still winding down cannot leak into the next one. Fires at
// most once; a call handed a signal that has already fired ends as soon as it looks at it.
class CancelSignal : public QObject {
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
