#pragma once

#include "support/coro_test_support.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointF>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QVariantMap>
#include <gtest/gtest.h>

#include <memory>

// The picker as the hub shows it, and the workbench it opens for the picked product, in
// one window; `catalogSource`, `flashSetup` and `seriesId` are set when it is created.
inline const char *const kBoardsScene = R"(
import QtQuick
import OrvexDeck

Item {
    id: root
    width: 1280
    height: 820
    property var catalogSource: null
    property var flashSetup: null
    property string seriesId: ""
    property QtObject screen: null
    property int exits: 0

    Rectangle {
        anchors.fill: parent
        color: OrvexTheme.palette.canvas
    }
    EmbeddedProductSelectionPanel {
        objectName: "picker"
        anchors.fill: parent
        visible: root.screen === null
        catalogSource: root.catalogSource
        host: ({
            onBack: function() {},
            onSelected: function(selection) { root.open(selection) },
            seriesId: root.seriesId.length > 0 ? root.seriesId : null,
            seriesTitle: null,
            heroProduct: null,
            heroKey: null,
        })
    }
    Component {
        id: workbench
        EmbeddedExperienceScreen {
            anchors.fill: parent
        }
    }
    function open(selection) {
        screen = workbench.createObject(root, {
            host: {
                product: selection.product,
                onExit: function() { root.exits++ },
                heroKey: null,
                productCardOpacity: 1,
                backReveal: 1,
            },
            catalogSource: root.catalogSource,
            flashSetup: root.flashSetup,
        })
    }
}
)";

// Loads a scene into a window of its own and works its controls by their keys (object
// names) with real mouse and key events.
class BoardsViewDriver {
public:
    BoardsViewDriver() { engine_.addImportPath(QStringLiteral("qrc:/")); }
    ~BoardsViewDriver()
    {
        root_.reset();
        QCoreApplication::processEvents();
    }

    void load(const char *scene, const QVariantMap &properties)
    {
        window_.resize(1280, 820);
        QQmlComponent component(&engine_);
        component.setData(scene, QUrl(QStringLiteral("qrc:/boards_scene.qml")));
        root_.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties)));
        ASSERT_TRUE(root_) << component.errorString().toStdString();
        root_->setParentItem(window_.contentItem());
        root_->setSize(window_.size());
        window_.show();
        window_.requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
        // Key events reach the focused input only in the active window.
        QTest::qWaitForWindowActive(&window_);
    }

    QQuickItem *root() const { return root_.get(); }
    QQuickWindow &window() { return window_; }

    // The first visible item with that key, else the first one at all.
    QQuickItem *item(const QString &key) const
    {
        QQuickItem *any = nullptr;
        QQuickItem *shown = find(root_.get(), key, any);
        return shown ? shown : any;
    }
    // Visible and drawn: neither it nor a container of it is fully transparent (a
    // grid hides the tiles it keeps for later that way).
    bool visibleItem(const QString &key) const
    {
        QQuickItem *found = item(key);
        if (!found || !found->isVisible())
            return false;
        for (QQuickItem *level = found; level; level = level->parentItem()) {
            if (level->opacity() <= 0)
                return false;
        }
        return true;
    }
    bool enabledItem(const QString &key) const
    {
        QQuickItem *found = item(key);
        return found && found->isVisible() && found->isEnabled();
    }
    QString text(const QString &key) const
    {
        QQuickItem *found = item(key);
        return found ? found->property("text").toString() : QString();
    }

    // A click in the middle of the control.
    void tap(const QString &key)
    {
        QQuickItem *target = item(key);
        ASSERT_NE(target, nullptr) << key.toStdString();
        ASSERT_TRUE(target->isVisible()) << key.toStdString();
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(&window_, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QCoreApplication::processEvents();
    }

    // Focuses a text input and types into it, one key event per character.
    void type(const QString &key, const QString &text)
    {
        QQuickItem *input = item(key);
        ASSERT_NE(input, nullptr) << key.toStdString();
        input->forceActiveFocus();
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(&window_, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(&window_, &release);
        }
        QCoreApplication::processEvents();
    }

private:
    static QQuickItem *find(QQuickItem *item, const QString &key, QQuickItem *&any)
    {
        if (!item)
            return nullptr;
        if (item->objectName() == key) {
            if (!any)
                any = item;
            if (item->isVisible())
                return item;
        }
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = find(child, key, any))
                return found;
        }
        return nullptr;
    }

    QQuickWindow window_;
    QQmlEngine engine_;
    std::unique_ptr<QQuickItem> root_;
};
