#include "support/coro_test_support.h"

#include "workbench/terminal/terminal_emulator.h"
#include "workbench/terminal/terminal_view.h"

#include <QMutex>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

// The terminal view in a real window: output that arrives while a frame is still on
// its way to the screen must reach a later frame.
namespace {

// Remembers the screen text each paint showed (paints may run on the render thread).
class PaintRecordingView : public TerminalView {
public:
    using TerminalView::TerminalView;

    void paint(QPainter *painter) override
    {
        TerminalView::paint(painter);
        const TerminalEmulator &shown = *terminal();
        const QString text = shown.text(shown.historySize(), 0, shown.lineCount() - 1, shown.columns());
        QMutexLocker lock(&mutex_);
        lastPainted_ = text;
    }

    QString lastPainted()
    {
        QMutexLocker lock(&mutex_);
        return lastPainted_;
    }

private:
    QMutex mutex_;
    QString lastPainted_;
};

} // namespace

TEST(TerminalView, OutputArrivingWhileAFrameIsOnItsWayIsPaintedInALaterFrame)
{
    constexpr int kLines = 20;
    TerminalEmulator terminal(4, 30);
    QQuickWindow window;
    window.resize(320, 120);
    // Connected before the view's own connection, so each line arrives after a frame
    // was swapped but before the view hears of it: while it still counts the frame as
    // on its way. Only a view that repaints what it held back draws the next frame,
    // which brings the next line.
    int written = 0;
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &terminal,
        [&] {
            if (written < kLines)
                terminal.write(QStringLiteral("line %1\r\n").arg(++written));
        },
        Qt::QueuedConnection);
    auto *view = new PaintRecordingView(window.contentItem());
    view->setSize(window.size());
    view->setTerminal(&terminal);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QString last = QStringLiteral("line %1").arg(kLines);
    EXPECT_TRUE(spinUntil([&] { return view->lastPainted().contains(last); }))
        << "last painted: " << view->lastPainted().toStdString() << ", lines written: " << written;
}
