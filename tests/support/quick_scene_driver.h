#pragma once

#include "support/quick_item_search.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A QML scene in a window of its own, driven like a person would: finds shown items by
// their key, taps them with real mouse events and reads their texts. `runUntil` runs the
// event loop until a condition holds (the test's clock decides how time moves).
class QuickSceneDriver {
public:
    using RunUntil = std::function<bool(const std::function<bool()> &)>;

    explicit QuickSceneDriver(RunUntil runUntil) : runUntil_(std::move(runUntil))
    {
        engine_.addImportPath(QStringLiteral("qrc:/"));
    }
    ~QuickSceneDriver() { unload(); }

    // Takes the scene down (owners of what the scene uses call it before releasing that).
    void unload()
    {
        root_.reset();
        QCoreApplication::processEvents();
    }

    // Builds the scene from its source with the initial properties and shows it.
    bool loadScene(const char *source, const QString &name, const QVariantMap &properties, QSize size)
    {
        window_.resize(size);
        QQmlComponent component(&engine_);
        component.setData(source, QUrl(QStringLiteral("qrc:/") + name));
        // This Qt crashes when a component that failed to compile is asked for an object.
        if (component.isError()) {
            ADD_FAILURE() << component.errorString().toStdString();
            return false;
        }
        root_.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties)));
        EXPECT_TRUE(root_) << component.errorString().toStdString();
        if (!root_)
            return false;
        root_->setParentItem(window_.contentItem());
        root_->setSize(window_.size());
        window_.show();
        return QTest::qWaitForWindowExposed(&window_);
    }

    QQuickItem *root() const { return root_.get(); }
    QQuickWindow &window() { return window_; }

    // The first shown item with that key (visible, not faded out), or none.
    QQuickItem *shown(const QString &key) const
    {
        for (QQuickItem *item : itemsNamed(window_.contentItem(), key))
            if (item->isVisible() && effectiveOpacity(item) > 0.01)
                return item;
        return nullptr;
    }
    int shownCount(const QString &key) const
    {
        int count = 0;
        for (QQuickItem *item : itemsNamed(window_.contentItem(), key))
            count += item->isVisible() && effectiveOpacity(item) > 0.01 ? 1 : 0;
        return count;
    }
    bool waitShown(const QString &key) { return runUntil_([&] { return shown(key) != nullptr; }); }
    bool waitGone(const QString &key) { return runUntil_([&] { return shown(key) == nullptr; }); }
    bool isEnabled(const QString &key) const
    {
        QQuickItem *item = shown(key);
        return item && item->isEnabled();
    }

    // The text of every shown Text item under the key, in tree order.
    QStringList texts(const QString &key) const
    {
        QStringList found;
        if (QQuickItem *item = shown(key))
            collectTexts(item, found);
        return found;
    }

    void tap(const QString &key)
    {
        ASSERT_TRUE(waitShown(key)) << key.toStdString();
        QQuickItem *target = shown(key);
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(&window_, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QCoreApplication::processEvents();
    }
    void doubleTap(const QString &key)
    {
        ASSERT_TRUE(waitShown(key)) << key.toStdString();
        QQuickItem *target = shown(key);
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(&window_, Qt::LeftButton, Qt::NoModifier, centre);
        QTest::mouseClick(&window_, Qt::LeftButton, Qt::NoModifier, centre);
        QCoreApplication::processEvents();
    }

    // Types the text into whatever has the keyboard focus, one key at a time (Latin-1).
    void typeText(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(&window_, c.toLatin1());
        QCoreApplication::processEvents();
    }

    // Lets the animations of the page settle (real time: they run on the window's clock).
    void settle(int ms = 450) { QTest::qWait(ms); }

    // Every text shown under item, in tree order.
    static QStringList textsUnder(QQuickItem *item)
    {
        QStringList found;
        collectTexts(item, found);
        return found;
    }
    static void collectTexts(QQuickItem *item, QStringList &found)
    {
        if (!item || !item->isVisible())
            return;
        if (item->inherits("QQuickText"))
            found.append(item->property("text").toString());
        for (QQuickItem *child : item->childItems())
            collectTexts(child, found);
    }

private:
    static qreal effectiveOpacity(QQuickItem *item)
    {
        qreal opacity = 1;
        for (QQuickItem *at = item; at; at = at->parentItem()) {
            if (!at->isVisible())
                return 0;
            opacity *= at->opacity();
        }
        return opacity;
    }

    RunUntil runUntil_;
    QQuickWindow window_;
    QQmlEngine engine_;
    std::unique_ptr<QQuickItem> root_;
};
