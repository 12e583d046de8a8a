// Frame time of the UI kit's gallery while every continuous animation runs (spinners,
// the sliding progress segment, the strands), against the 16.7 ms budget of a 60 Hz
// frame. One thread renders (basic render loop, no wait for vertical sync), so a
// frame's time is all the work from advancing its animations to presenting it.
// Last line: the median frame time as a ratio of the budget (bar: <= 0.5).
#include "common/process_heap_tuning.h"
#include "ui/gallery/orvex_kit_gallery.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QElapsedTimer>
#include <QSurfaceFormat>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

constexpr double kBudgetMs = 1000.0 / 60.0;
constexpr int kWarmUpFrames = 60;
constexpr int kMeasuredFrames = 300;
constexpr int kGiveUpMs = 120000;

QQuickItem *findItem(QQuickItem *item, const char *name)
{
    if (item->objectName() == QLatin1String(name))
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QSG_RENDER_LOOP", "basic");
    // The heap as the application host sets it up.
    tuneProcessHeap();
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setSwapInterval(0);
    QSurfaceFormat::setDefaultFormat(format);
    QGuiApplication application(argc, argv);
    QTextStream out(stdout);

    QQuickWindow window;
    window.resize(1600, 1000);
    QQmlEngine engine;
    QString error;
    auto gallery = createOrvexKitGallery(engine, window.contentItem(), &error);
    if (!gallery) {
        out << "gallery benchmark: the gallery failed to load: " << error << Qt::endl;
        return 1;
    }
    window.show();

    QElapsedTimer clock;
    clock.start();
    qint64 frameStart = -1;
    std::vector<double> frameMs;
    int seen = 0;
    QObject::connect(&window, &QQuickWindow::afterAnimating, &window, [&] { frameStart = clock.nsecsElapsed(); });
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] {
        if (frameStart < 0)
            return;
        const double ms = double(clock.nsecsElapsed() - frameStart) / 1e6;
        frameStart = -1;
        if (++seen > kWarmUpFrames)
            frameMs.push_back(ms);
        if (int(frameMs.size()) >= kMeasuredFrames)
            application.quit();
    });
    QTimer::singleShot(kGiveUpMs, &application, &QGuiApplication::quit);
    application.exec();

    QQuickItem *strands = findItem(gallery.get(), "gallery-strands");
    const bool strandsRunning = strands && strands->property("ticking").toBool();
    QQuickItem *bar = findItem(gallery.get(), "gallery-indeterminate");
    const bool barSliding = bar && bar->property("sliding").toBool();
    QQuickItem *spinner = findItem(gallery.get(), "gallery-spinner");
    const bool spinnerTurning = spinner && spinner->property("turning").toBool();
    out << "continuous animations: strands " << (strandsRunning ? "running" : "NOT running")
        << ", progress segment " << (barSliding ? "sliding" : "NOT sliding")
        << ", spinners " << (spinnerTurning ? "turning" : "NOT turning") << Qt::endl;
    if (int(frameMs.size()) < kMeasuredFrames) {
        out << "gallery benchmark: only " << frameMs.size() << " frames were drawn" << Qt::endl;
        return 1;
    }
    const double median = percentile(frameMs, 0.5);
    const double p90 = percentile(frameMs, 0.9);
    out << "frames measured: " << frameMs.size() << ", median " << median << " ms, 90th percentile " << p90
        << " ms" << Qt::endl;
    out << "gallery frame time (median) / 16.7 ms frame budget: " << median / kBudgetMs
        << " (bar: <= 0.5)" << Qt::endl;
    return strandsRunning && barSliding && spinnerTurning ? 0 : 1;
}
