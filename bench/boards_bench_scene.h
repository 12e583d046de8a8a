#pragma once

#include "app/render_heap_tuning.h"

#include <QByteArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariantMap>

#include <cstdio>
#include <memory>

// What the boards benchmarks share. Before the application starts: the scene graph
// renders on its own thread as in the application, so the UI thread's share of a frame
// (events, bindings, polish and the synchronisation it waits for) is measured apart
// from the software rasteriser's; the heap is set up as the application host does,
// and an update request is served at once.
inline void prepareUiThreadFrameTiming()
{
    qputenv("QSG_RENDER_LOOP", "threaded");
    tuneHeapForRendering();
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
}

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
