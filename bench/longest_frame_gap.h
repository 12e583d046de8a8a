#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QQuickWindow>

#include <algorithm>

// The longest wall time between two presented frames of a window since the last restart:
// the application's longest frame over a stretch of motion.
class LongestFrameGap {
public:
    explicit LongestFrameGap(QQuickWindow &window)
    {
        connection_ = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [this] {
            const double now = clock_.nsecsElapsed() / 1e6;
            if (lastMs_ >= 0)
                longestMs_ = std::max(longestMs_, now - lastMs_);
            lastMs_ = now;
        });
        clock_.start();
    }
    ~LongestFrameGap() { QObject::disconnect(connection_); }
    LongestFrameGap(const LongestFrameGap &) = delete;
    LongestFrameGap &operator=(const LongestFrameGap &) = delete;

    // Forgets the frames so far; the next frame starts the stretch.
    void restart()
    {
        longestMs_ = 0;
        lastMs_ = -1;
    }
    double longestMs() const { return longestMs_; }

private:
    QMetaObject::Connection connection_;
    QElapsedTimer clock_;
    double longestMs_ = 0;
    double lastMs_ = -1;
};
