// Reflow of a 200-tile grid while the window is resized: each frame the window is made
// a little wider or narrower, the grid recounts its columns and its tiles start gliding
// to their new places. The time from the resize to the end of that frame is measured
// for every frame; the median is compared with the 16.7 ms budget of a 60 Hz frame.
// For reference the same resizes are also timed on a window that shows only a plain
// rectangle: what resizing a native window costs on this display and renderer before
// the workbench draws anything.
// Last line: the ratio (bar: <= 0.5).
#include "bench_median.h"
#include "common/process_heap_tuning.h"
#include "ui/theme/orvex_theme_controller.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kTiles = 200;
constexpr int kWarmUpFrames = 40;
constexpr int kMeasuredFrames = 400;
constexpr double kBudgetMs = 1000.0 / 60.0;

const char *const kScene = R"(
import QtQuick
import OrvexDeck

Flickable {
    property alias grid: grid
    contentHeight: grid.height
    clip: true
    OrvexReflowGrid {
        id: grid
        width: parent.width
        height: implicitHeight
        itemHeight: 236
        itemWidth: 258
        minItemWidth: 260
        maxColumns: 6
        spacing: 18
        runSpacing: 18
        delegate: Rectangle {
            property var itemData
            radius: 12
            color: OrvexTheme.palette.surface
            border.width: 1
            border.color: OrvexTheme.palette.border
            Rectangle {
                x: 10; y: 10
                width: parent.width - 20
                height: 96
                radius: 8
                color: OrvexTheme.palette.fill
            }
            Text {
                x: 12; y: 118
                text: itemData ? itemData.title : ""
                font.pixelSize: 14
                color: OrvexTheme.palette.textPrimary
            }
        }
    }
}
)";

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * values.size()))];
}

} // namespace

int main(int argc, char **argv)
{
    // One thread renders and animates, so a frame's time is the work of that frame.
    qputenv("QSG_RENDER_LOOP", "basic");
    // The heap as the application host sets it up.
    tuneProcessHeap();
    // An update request is served at once rather than after the platform's idle wait,
    // so that the time measured is the frame's own work.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    QGuiApplication app(argc, argv);
    OrvexThemeController::instance();

    QQuickWindow window;
    window.resize(1500, 900);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(kScene, QUrl(QStringLiteral("qrc:/bench/ReflowScene.qml")));
    if (!component.isReady()) {
        std::printf("workbench reflow benchmark: the scene did not load: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    std::unique_ptr<QQuickItem> scene(qobject_cast<QQuickItem *>(component.create()));
    if (!scene) {
        std::printf("workbench reflow benchmark: the scene could not be created\n");
        return 1;
    }
    scene->setParentItem(window.contentItem());
    auto *grid = scene->property("grid").value<QQuickItem *>();
    QVariantList items;
    for (int i = 0; i < kTiles; ++i)
        items.append(QVariantMap{{QStringLiteral("id"), QStringLiteral("tile-%1").arg(i)},
                                 {QStringLiteral("title"), QStringLiteral("设备 %1").arg(i)}});
    grid->setProperty("items", items);

    bool swapped = false;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] { swapped = true; });
    const auto waitForFrame = [&] {
        QElapsedTimer limit;
        limit.start();
        while (!swapped && limit.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const bool ok = swapped;
        swapped = false;
        return ok;
    };

    window.show();
    if (!waitForFrame()) {
        std::printf("workbench reflow benchmark: no frame was presented\n");
        return 1;
    }

    // Between 860 and 1700 wide: from 3 to 6 columns and back, so the column count
    // changes every few dozen frames and tiles keep gliding. Measured twice: with the
    // grid alone resized in a fixed window (the reflow's own work), then with the
    // native window resized each frame as a user drags its edge (what is asked of it).
    // `counted` is the grid whose columns are counted; null for the reference window.
    const auto measure = [&](QQuickWindow &target, QQuickItem *content, QQuickItem *counted, bool resizeWindow,
                             std::vector<double> &frameMs, int &columnChanges) {
        int width = 1500;
        int step = -7;
        int lastColumns = -1;
        columnChanges = 0;
        for (int frame = 0; frame < kWarmUpFrames + kMeasuredFrames; ++frame) {
            width += step;
            if (width < 860 || width > 1700)
                step = -step;
            QElapsedTimer timer;
            timer.start();
            if (resizeWindow)
                target.resize(width, 900);
            content->setSize(QSizeF(width, 900));
            target.requestUpdate();
            if (!waitForFrame())
                return false;
            const double elapsed = timer.nsecsElapsed() / 1e6;
            const int columns = counted ? counted->property("layoutInfo").toMap().value(QStringLiteral("columns")).toInt() : 0;
            if (lastColumns >= 0 && columns != lastColumns)
                ++columnChanges;
            lastColumns = columns;
            if (frame >= kWarmUpFrames)
                frameMs.push_back(elapsed);
        }
        return true;
    };

    window.resize(1700, 900);
    std::vector<double> gridOnly, withWindow;
    int gridOnlyChanges = 0, withWindowChanges = 0;
    if (!measure(window, scene.get(), grid, false, gridOnly, gridOnlyChanges)
        || !measure(window, scene.get(), grid, true, withWindow, withWindowChanges)) {
        std::printf("workbench reflow benchmark: a frame was not presented\n");
        return 1;
    }

    // The reference: a window holding one rectangle, resized in the same steps.
    window.hide();
    QQuickWindow plainWindow;
    plainWindow.resize(1700, 900);
    QQmlComponent plainComponent(&engine);
    plainComponent.setData("import QtQuick\nRectangle { color: \"#f2f2f7\" }", QUrl(QStringLiteral("qrc:/bench/PlainScene.qml")));
    std::unique_ptr<QQuickItem> plain(qobject_cast<QQuickItem *>(plainComponent.create()));
    if (!plain) {
        std::printf("workbench reflow benchmark: the reference scene could not be created\n");
        return 1;
    }
    plain->setParentItem(plainWindow.contentItem());
    plain->setSize(QSizeF(1700, 900));
    QObject::connect(&plainWindow, &QQuickWindow::frameSwapped, &plainWindow, [&] { swapped = true; });
    plainWindow.show();
    std::vector<double> plainResized;
    int plainChanges = 0;
    if (!waitForFrame() || !measure(plainWindow, plain.get(), nullptr, true, plainResized, plainChanges)) {
        std::printf("workbench reflow benchmark: a frame of the reference window was not presented\n");
        return 1;
    }

    const auto report = [](const char *what, const std::vector<double> &frameMs, int columnChanges) {
        std::printf("%s: %d frames, %d column-count changes; frame time median %.2f ms, 90th percentile %.2f ms, "
                    "worst %.2f ms\n",
                    what, int(frameMs.size()), columnChanges, median(frameMs), percentile(frameMs, 0.9),
                    *std::max_element(frameMs.begin(), frameMs.end()));
    };
    std::printf("tiles: %d\n", kTiles);
    report("grid resized in a fixed window", gridOnly, gridOnlyChanges);
    report("window resized every frame", withWindow, withWindowChanges);
    report("reference: plain window resized every frame", plainResized, 0);
    std::printf("reference: plain window resized every frame, median frame time / 16.7 ms budget: %.3f\n",
                median(plainResized) / kBudgetMs);
    std::printf("grid resized in a fixed window, median frame time / 16.7 ms budget: %.3f\n", median(gridOnly) / kBudgetMs);
    std::printf("workbench reflow while the window is resized, median frame time / 16.7 ms budget (bar <= 0.5): %.3f\n",
                median(withWindow) / kBudgetMs);
    return 0;
}
