#pragma once

#include "common/process_heap_tuning.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariantMap>

#include <cstdio>
#include <memory>

// What the boards benchmarks share. Before the application starts: one thread renders
// and animates, so everything a frame costs the UI thread happens in one place and the
// software rasteriser's share (from the start of drawing to the buffer swap) can be
// timed and set apart; the heap is set up as the application host does, and an update
// request is served at once.
inline void prepareUiThreadFrameTiming()
{
    qputenv("QSG_RENDER_LOOP", "basic");
    tuneProcessHeap();
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
}

// Times the drawing of each frame (start of rendering to the swap): what the software
// rasteriser costs, which is not the application's share of the frame.
class FrameDrawingClock {
public:
    explicit FrameDrawingClock(QQuickWindow &window)
    {
        clock_.start();
        QObject::connect(&window, &QQuickWindow::beforeRendering, &window, [this] { drawingStartNs_ = clock_.nsecsElapsed(); },
                         Qt::DirectConnection);
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [this] {
            if (drawingStartNs_ >= 0)
                drawingNs_ += clock_.nsecsElapsed() - drawingStartNs_;
            drawingStartNs_ = -1;
        }, Qt::DirectConnection);
    }
    qint64 nowNs() const { return clock_.nsecsElapsed(); }
    // Drawing time since the last call.
    qint64 takeDrawingNs()
    {
        const qint64 drawing = drawingNs_;
        drawingNs_ = 0;
        return drawing;
    }

private:
    QElapsedTimer clock_;
    qint64 drawingStartNs_ = -1;
    qint64 drawingNs_ = 0;
};

// A QML scene with its initial properties, placed in the window and sized to it; null
// (with the reason printed) when it cannot be created.
inline std::unique_ptr<QQuickItem> loadBenchScene(QQmlEngine &engine, QQuickWindow &window, const char *scene,
                                                  const QVariantMap &properties, const char *benchmark)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(scene, QUrl(QStringLiteral("qrc:/bench/BoardsScene.qml")));
    std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties)));
    if (!item) {
        std::printf("%s: the scene could not be created: %s\n", benchmark, qPrintable(component.errorString()));
        return nullptr;
    }
    item->setParentItem(window.contentItem());
    item->setSize(window.size());
    return item;
}
