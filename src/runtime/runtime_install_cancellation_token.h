#pragma once

#include <QObject>

// Pauses one installation run: the run notices it at its checks and, while waiting for
// downloaded bytes, at once through `cancelledNow`.
class RuntimeInstallCancellationToken : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool cancelled() const { return cancelled_; }
    // A second call does nothing.
    void cancel()
    {
        if (cancelled_)
            return;
        cancelled_ = true;
        Q_EMIT cancelledNow();
    }

Q_SIGNALS:
    void cancelledNow();

private:
    bool cancelled_ = false;
};
