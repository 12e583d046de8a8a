#pragma once

#include "device_setup/login/device_ssh_session.h"
#include "device_setup/login/device_ssh_session_handle.h"
#include "fixtures/sshd/sshd_fixture.h"
#include "workbench/terminal/terminal_test_support.h"
#include "products/product_navigator.h"
#include "products/workbench/product_workbench_state.h"
#include "support/coro_test_support.h"
#include "support/quick_item_search.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

// The workbench scene for a robot of that type and serial; `moreConnection` adds entries
// to the connection ("accountUsername: \"ada\", ..."). It reads robotHost, robotUser,
// robotPassword and robotLogin and exposes its ProductWorkbench as `workbench`.
inline QByteArray robotWorkbenchScene(const QString &productType, const QString &serial,
                                      const QString &moreConnection = QString())
{
    return QStringLiteral(R"(
import QtQuick
import OrvexDeck

Item {
    property alias workbench: workbench
    ProductWorkbench {
        id: workbench
        anchors.fill: parent
        connection: ({
            host: robotHost, username: robotUser, password: robotPassword,
            productType: "%1", serial: "%2",
            presentation: DeviceProductCatalog.presentation("%1"),
            onBack: function() {}, onProductCardTap: function() {},
            sshSession: robotLogin%3
        })
        heroKey: "hub-hero-card"
    }
}
)")
        .arg(productType, serial, moreConnection.isEmpty() ? QString() : QStringLiteral(", ") + moreConnection)
        .toUtf8();
}

// The hub's login to the private sshd, as the device hub holds it and hands it to the
// workbench: its open connection and the device session over it (none when it failed).
struct HubRobotLogin {
    explicit HubRobotLogin(const SshdFixture &sshd)
        : login(sshd), shared(terminal_test::connectTo(*login.connector(), sshd)),
          device(shared ? std::make_shared<DeviceSshSession>(
                              DiscoveredDevice{}, DeviceSshCredentials{sshd.user(), sshd.password()}, shared)
                        : nullptr)
    {
    }
    terminal_test::SshdLogin login;
    std::shared_ptr<ClientSshConnection> shared;
    std::shared_ptr<DeviceSshSession> device;
};

// A robot's workbench in a real 1280 x 800 window over the hub's login to a private sshd.
class RobotWorkbenchWindow {
public:
    RobotWorkbenchWindow(const SshdFixture &sshd, std::shared_ptr<DeviceSshSession> device) : handle_(std::move(device))
    {
        window.resize(1280, 800);
        engine_.addImportPath(QStringLiteral("qrc:/"));
        QQmlContext *context = engine_.rootContext();
        context->setContextProperty(QStringLiteral("robotHost"), sshd.host());
        context->setContextProperty(QStringLiteral("robotUser"), sshd.user());
        context->setContextProperty(QStringLiteral("robotPassword"), sshd.password());
        context->setContextProperty(QStringLiteral("robotLogin"), &handle_);
    }
    ~RobotWorkbenchWindow() { close(); }

    // Builds the scene and shows the window; the error when either fails.
    QString show(const QByteArray &sceneText)
    {
        QQmlComponent component(&engine_);
        component.setData(sceneText, QUrl(QStringLiteral("qrc:/tests/WorkbenchScene.qml")));
        scene_.reset(qobject_cast<QQuickItem *>(component.create()));
        if (!scene_)
            return component.errorString();
        scene_->setParentItem(window.contentItem());
        scene_->setSize(window.size());
        window.show();
        return QTest::qWaitForWindowExposed(&window) ? QString() : QStringLiteral("the window was not exposed");
    }

    QQuickItem *scene() const { return scene_.get(); }

    // Selects the panel with that title and returns once the workbench has moved its
    // panels onto the new page. The move comes at the end of the event turn; a click
    // pressed before it loses its release to the move.
    bool openPanel(const QString &title)
    {
        QQuickItem *panels = findItem(scene_.get(), QStringLiteral("product-workbench-panels"));
        QQuickItem *page = panels ? panels->parentItem() : nullptr;
        state()->navigator()->open(title);
        return panels && spinUntil([&] { return panels->parentItem() != page; });
    }
    ProductWorkbenchState *state() const
    {
        return scene_->property("workbench").value<QQuickItem *>()->property("workbenchState").value<ProductWorkbenchState *>();
    }

    // Leaves the workbench: the scene goes and its sessions are disposed.
    void close()
    {
        scene_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QQuickWindow window;

private:
    QQmlEngine engine_;
    DeviceSshSessionHandle handle_;
    std::unique_ptr<QQuickItem> scene_;
};
