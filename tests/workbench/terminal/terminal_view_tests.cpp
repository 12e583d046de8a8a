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

// The emulator, and through it the shell, takes the grid the view has room for. A view
// with room for less than a usable grid (not laid out yet, or squeezed for a moment by a
// Loader, a layout or an animation) leaves the grid as it was: a shell told a few columns
// wraps what it prints there, and the pieces stay when the view widens again.
TEST(TerminalView, GivesItsEmulatorTheGridItHasRoomForAndNeverADegenerateOne)
{
    TerminalEmulator terminal(24, 80);
    QStringList sizesSent;
    QObject::connect(&terminal, &TerminalEmulator::sizeChanged,
                     [&](int columns, int rows) { sizesSent.append(QStringLiteral("%1x%2").arg(columns).arg(rows)); });
    QQuickWindow window;
    window.resize(1200, 900);
    auto *view = new TerminalView(window.contentItem());
    view->setTerminal(&terminal);
    const qreal cell = view->cellWidth();
    const qreal line = view->cellHeight();
    const auto room = [&](qreal columns, qreal rows) { return QSizeF(columns * cell, rows * line); };

    struct Step {
        const char *what;
        QSizeF size;
        QSize grid; // the emulator's columns and rows afterwards
    };
    const Step steps[] = {
        {"not laid out yet: the emulator keeps its own size", QSizeF(0, 0), QSize(80, 24)},
        {"placed before its height is set", QSizeF(room(100.5, 0).width(), -24), QSize(80, 24)},
        {"a sliver while a Loader places it", QSizeF(12, 30.5 * line), QSize(80, 24)},
        {"laid out", room(100.5, 30.5), QSize(100, 30)},
        {"squeezed to a few columns for a moment", room(3.5, 30.5), QSize(100, 30)},
        {"squeezed to one row", room(100.5, 1.5), QSize(100, 30)},
        {"laid out again", room(100.5, 30.5), QSize(100, 30)},
        {"the smallest usable grid", room(TerminalView::kMinimumColumns + 0.5, TerminalView::kMinimumRows + 0.5),
         QSize(TerminalView::kMinimumColumns, TerminalView::kMinimumRows)},
        {"one column less", room(TerminalView::kMinimumColumns - 0.5, 30.5),
         QSize(TerminalView::kMinimumColumns, TerminalView::kMinimumRows)},
        {"a window made larger", room(140.5, 40.5), QSize(140, 40)},
    };
    for (const Step &step : steps) {
        view->setSize(step.size);
        EXPECT_EQ(terminal.columns(), step.grid.width()) << step.what;
        EXPECT_EQ(terminal.rows(), step.grid.height()) << step.what;
    }
    EXPECT_EQ(sizesSent.join(u' '), QStringLiteral("100x30 %1x%2 140x40").arg(TerminalView::kMinimumColumns).arg(TerminalView::kMinimumRows))
        << "the shell hears only of usable grids";
}
