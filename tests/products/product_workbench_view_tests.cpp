/*
 * Loads the QML workbench inside a small host scene and follows panel choices from the shell to
 * the state and back to the host. The fixture owns the window, the engine and the scene, and keeps
 * plain pointers to three objects inside that scene, so open() must run before anything else in a
 * test. Panels come into being when first shown; the tests therefore search the item tree by
 * object name and poll until the expected count is reached.
 */
#include "support/coro_test_support.h"
#include "support/quick_item_search.h"
#include "support/scoped_environment.h"

#include "products/workbench/product_workbench_state.h"
#include "ui/workbench/orvex_deck_primary_tab.h"
#include "workbench/session/workbench_session_scope.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include <memory>

// The workbench view as the hub creates it: a connection object, a hero key and the
// optional overlay and panel callback.
namespace {

// QString::arg() replaces each "%1", so the product type and the presentation looked up from it
// stay in step. The callback joins each index onto a list, which lets a test check the order of
// reports as well as their number.
const char *const kHostScene = R"(
import QtQuick
import OrvexDeck

Item {
    id: host
    width: 1280
    height: 800
    property var changes: []
    property alias workbench: workbench
    property Component overlayPage: Component { Item { objectName: "hub-overlay" } }

    ProductWorkbench {
        id: workbench
        anchors.fill: parent
        connection: ({
            host: "192.0.2.50", username: "pi", password: "x", productType: "%1", serial: "S1",
            presentation: DeviceProductCatalog.presentation("%1")
        })
        heroKey: "hub-hero-card"
        onPanelChanged: index => host.changes = host.changes.concat([index])
    }
}
)";

class ProductWorkbenchViewTest : public ::testing::Test {
protected:
    void open(const char *productType)
    {
        engine_.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine_);
        // The URL only gives the inline text a base for imports and a name in error messages; the
        // source comes from the string.
        component.setData(QString::fromUtf8(kHostScene).arg(QString::fromUtf8(productType)).toUtf8(),
                          QUrl(QStringLiteral("qrc:/tests/WorkbenchHost.qml")));
        scene_.reset(qobject_cast<QQuickItem *>(component.create()));
        ASSERT_TRUE(scene_) << component.errorString().toStdString();
        // Gives the scene a visual parent, without which it has no window and is not drawn.
        // Ownership stays with the unique_ptr.
        scene_->setParentItem(window_.contentItem());
        workbench_ = scene_->property("workbench").value<QQuickItem *>();
        shell_ = workbench_->property("shell").value<QQuickItem *>();
        state_ = workbench_->property("workbenchState").value<ProductWorkbenchState *>();
        ASSERT_TRUE(workbench_ && shell_ && state_);
    }

    // selectPanel is called by name with a typed int, unlike the shell's QML functions below,
    // which take a QVariant.
    void choose(int index) { QMetaObject::invokeMethod(state_, "selectPanel", Q_ARG(int, index)); }
    // Gives null for no match and also for several, so comparing its result with a known panel
    // proves that there is no second copy.
    QQuickItem *only(const char *name)
    {
        const auto items = itemsNamed(scene_.get(), QString::fromLatin1(name));
        return items.size() == 1 ? items.first() : nullptr;
    }
    int count(const char *name) { return int(itemsNamed(scene_.get(), QString::fromLatin1(name)).size()); }
    QVariantList changes() { return scene_->property("changes").toList(); }

    // Members are destroyed from the bottom up: the scene goes before the engine that created it
    // and the window it is shown in.
    QQuickWindow window_;
    QQmlEngine engine_;
    std::unique_ptr<QQuickItem> scene_;
    QQuickItem *workbench_ = nullptr;
    QQuickItem *shell_ = nullptr;
    ProductWorkbenchState *state_ = nullptr;
};

} // namespace

TEST_F(ProductWorkbenchViewTest, ShowsTheDevicesPanelsInTheShellWithTheHostsCard)
{
    open("DOVREL_H1");
    QStringList labels;
    for (const QVariant &entry : shell_->property("entries").toList())
        labels << entry.toMap().value("label").toString();
    // Read from the shell's entry model, so this holds whether or not the sidebar has drawn its
    // labels.
    EXPECT_EQ(labels, (QStringList{"概览", "远程连接", "Code", "OrvexCode AI"}));
    EXPECT_EQ(shell_->property("sidebarKey").toString(), QStringLiteral("unadapted-workbench-sidebar"));
    EXPECT_EQ(shell_->property("productCardKey").toString(), QStringLiteral("hub-hero-card"));
    EXPECT_EQ(shell_->property("accountName").toString(), QStringLiteral("离线模式"))
        << "without an account the footer says so (the card above names the product)";
    EXPECT_EQ(shell_->property("accountDetail").toString(), QStringLiteral("未登录"));
    EXPECT_EQ(WorkbenchSessionScope::terminalOf(shell_), state_->sessions().terminal)
        << "the panels find the workbench's sessions";
}

TEST_F(ProductWorkbenchViewTest, BuildsPanelsOnFirstVisitAndKeepsThem)
{
    open("DOVREL_H1");
    ASSERT_TRUE(spinUntil([&] { return count("unadapted-overview-panel") == 1; }));
    // Turns null if the panel is deleted, so a panel that was thrown away and rebuilt cannot pass
    // for the first one.
    QPointer<QQuickItem> overview = only("unadapted-overview-panel");
    EXPECT_EQ(count("product-code-panel"), 0) << "the Code panel was never shown";
    EXPECT_EQ(count("product-agent-panel"), 0);

    // The Code and remote panels connect once shown; this device is not there, so only
    // the agent panel (still a placeholder) is visited.
    overview->setProperty("probeMark", 7);
    choose(3);
    // The panel is not there as soon as the index changes, so its count is polled.
    ASSERT_TRUE(spinUntil([&] { return count("product-agent-panel") == 1; }));
    EXPECT_EQ(findItem(only("product-agent-panel"), QStringLiteral("product-panel-placeholder-text"))
                  ->property("text").toString(),
              QStringLiteral("OrvexCode AI 会话尚未准备好。"));
    // Sessions are made when the workbench opens, panels when they are visited, so the workspace
    // exists although its panel does not.
    EXPECT_NE(state_->sessions().codeWorkspace, nullptr) << "the workbench made the Code panel's workspace";

    choose(0);
    ASSERT_TRUE(spinUntil([&] { return overview && overview->isVisible(); }));
    EXPECT_EQ(only("unadapted-overview-panel"), overview.data()) << "the same panel, not a new one";
    // The mark is a dynamic property on that one object; a rebuilt panel would answer 0.
    EXPECT_EQ(overview->property("probeMark").toInt(), 7);
    EXPECT_EQ(count("product-agent-panel"), 1) << "panels visited once stay built";
    EXPECT_EQ(count("product-code-panel"), 0) << "the Code panel was never shown";
    EXPECT_EQ(count("remote-connection-panel"), 0) << "the remote panel was never shown";
}

TEST_F(ProductWorkbenchViewTest, EveryChoiceReachesTheHostAndClearsItsOverlay)
{
    open("ESP32_CAM");
    QQuickItem *overview = nullptr;
    // The assignment inside the condition is meant: it keeps the panel found and ends the wait
    // once it is not null.
    ASSERT_TRUE(spinUntil([&] { return (overview = only("unadapted-overview-panel")); }));

    // The hub shows a page of its own in the content area while the sidebar stays live.
    workbench_->setProperty("overlay", scene_->property("overlayPage"));
    // An item taken out of the scene can still report itself visible, so it must have a window
    // too.
    const auto shown = [](QQuickItem *item) { return item->window() != nullptr && item->isVisible(); };
    ASSERT_TRUE(spinUntil([&] { return count("hub-overlay") == 1 && !shown(overview); }));
    // Stands in for a click on a sidebar entry: the shell's callback is fetched as a JavaScript
    // function and called with the entry's index.
    QJSValue select = shell_->property("onSelect").value<QJSValue>();
    ASSERT_TRUE(select.isCallable());
    select.call({QJSValue(0)});
    EXPECT_EQ(changes(), (QVariantList{0})) << "choosing the panel already selected is reported too";
    // The test plays the host here and removes the overlay after the report. The null is typed as
    // a component pointer to suit the property, and the result is checked because setProperty()
    // signals a refused value only by returning false.
    ASSERT_TRUE(workbench_->setProperty("overlay", QVariant::fromValue<QQmlComponent *>(nullptr)));
    ASSERT_TRUE(spinUntil([&] { return shown(overview) && count("hub-overlay") == 0; }));
    EXPECT_EQ(only("unadapted-overview-panel"), overview) << "the panel survived the overlay";

    QStringList labels;
    for (const QVariant &entry : shell_->property("entries").toList())
        labels << entry.toMap().value("label").toString();
    EXPECT_EQ(labels, (QStringList{"概览", "远程连接"}));
}

// The panels live in the page of the sidebar's device tab. Another tab lets that page go
// after its fade; the panels stay with the workbench and keep their sessions meanwhile
// (a lookup without the scope above them is a QML error, which fails the test).
TEST_F(ProductWorkbenchViewTest, PanelsKeepTheirSessionsWhileAnotherTabShows)
{
    ScopedEnvironment environment;
    // Keeps the forum page on the local machine, and is set before open() so that it is in place
    // when the scene is created.
    environment.set("ORVEXDECK_FORUM_URL", QByteArray("http://127.0.0.1:1/"));
    open("DOVREL_H1");
    choose(3);
    ASSERT_TRUE(spinUntil([&] { return count("product-agent-panel") == 1; }));
    QPointer<QQuickItem> agentPanel = only("product-agent-panel");

    QMetaObject::invokeMethod(shell_, "selectTab", Q_ARG(QVariant, int(OrvexDeckPrimaryTab::Community)));
    // The page of the device tab goes away only some time after the switch, so its absence is
    // polled; checking the panel earlier would prove nothing.
    ASSERT_TRUE(spinUntil([&] { return count("workbench-function-content") == 0; }))
        << "the device tab's page is let go after the fade";
    ASSERT_TRUE(agentPanel);
    // The lookup starts at the panel while its page is gone, so it succeeds only if the panel
    // still has the workbench's scope above it.
    const WorkbenchSessionScope *scope = WorkbenchSessionScope::nearest(agentPanel);
    ASSERT_NE(scope, nullptr);
    EXPECT_EQ(scope->sessions().agent, state_->sessions().agent);
    EXPECT_EQ(scope->sessions().codeWorkspace, state_->sessions().codeWorkspace);

    QMetaObject::invokeMethod(shell_, "selectTab", Q_ARG(QVariant, int(OrvexDeckPrimaryTab::Products)));
    // Visibility alone is not enough, as a panel outside the scene can report it too; having a
    // window shows that it is back.
    ASSERT_TRUE(spinUntil([&] { return agentPanel && agentPanel->isVisible() && agentPanel->window(); }));
    EXPECT_EQ(only("product-agent-panel"), agentPanel.data()) << "the same panel, not a new one";
}
