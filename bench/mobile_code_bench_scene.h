#pragma once

#include "code/code_workspace_session.h"
#include "mobile/code/mobile_code_panel_controller.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

// The phone's Code section over a workspace session, alone in a 390 x 844 window.
class MobileCodeBenchScene {
public:
    explicit MobileCodeBenchScene(CodeWorkspaceSession &session)
    {
        window.resize(390, 844);
        engine_.addImportPath(QStringLiteral("qrc:/"));
        component_.setData(R"(
import QtQuick
import OrvexDeck
Item {
    property QtObject session: null
    readonly property alias panel: panel
    MobileCodePanel { id: panel; anchors.fill: parent; anchors.margins: 12; session: parent.session }
}
)",
                          QUrl(QStringLiteral("qrc:/MobileCodeBenchScene.qml")));
        scene_.reset(qobject_cast<QQuickItem *>(component_.create()));
        if (!scene_) {
            error_ = component_.errorString();
            return;
        }
        scene_->setParentItem(window.contentItem());
        scene_->setSize(window.size());
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        scene_->setProperty("session", QVariant::fromValue<QObject *>(&session));
    }

    // Empty when the section was made; else the QML engine's reason.
    const QString &error() const { return error_; }

    MobileCodePanelController *controller() const
    {
        return scene_->property("panel").value<QQuickItem *>()->property("controller")
            .value<MobileCodePanelController *>();
    }

    // The first item named `name` that is on screen (it and every item above it visible).
    // Hidden branches are skipped and the walk stops at the first match: it runs between
    // the frames being timed.
    QQuickItem *shown(const QString &name) const { return firstShown(window.contentItem(), name); }

    // Takes the section down while the session still lives.
    void close() { scene_.reset(); }

    QQuickWindow window;

private:
    static QQuickItem *firstShown(QQuickItem *item, const QString &name)
    {
        if (!item->isVisible())
            return nullptr;
        if (item->objectName() == name)
            return item;
        for (QQuickItem *child : item->childItems())
            if (QQuickItem *found = firstShown(child, name))
                return found;
        return nullptr;
    }

    QQmlEngine engine_;
    QQmlComponent component_{&engine_};
    std::unique_ptr<QQuickItem> scene_;
    QString error_;
};
