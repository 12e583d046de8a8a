// The board agent's surface in a real window over a real board session: the header's
// toggles, the agent's flash answered on its card under the spotlight, the card while
// the board is written and while it celebrates, and the workspace tree with a preview;
// each pictured light and dark.
#include "board_surface_test_support.h"

#include "agent/panel/agent_flash_progress_scope.h"
#include "support/quick_item_search.h"
#include "support/screenshot_support.h"
#include "ui/theme/orvex_theme.h"
#include "ui/theme/orvex_theme_controller.h"

#include <QQuickWindow>
#include <functional>
#include <QTest>
#include <qcoro/qcorotask.h>

namespace {

using namespace ModelAnswers;

// Puts the agent surface into a shown window and lets tests drive it with real mouse clicks,
// finding items by object name and waiting for them to appear. A flash started from the card
// suspends in flashBuild until the test renames the release object, so the writing state lasts as
// long as the checks and pictures need. Tests move the progress bar themselves through the shared
// progress object, and picture() saves each state in both themes.
class AgentBoardSurfaceWindow : public BoardSurfaceTestBase {
protected:
    void SetUp() override
    {
        BoardSurfaceTestBase::SetUp();
        // The tests rely on there being exactly two records: the toggle's count is checked, and
        // fw_b shows what happens to a card that is not being flashed.
        service_.setFirmwares({{QStringLiteral("fw_a"), QStringLiteral("LED 闪烁"), QDateTime::currentMSecsSinceEpoch(),
                                {{0, QByteArray(300000, 'x')}}},
                               {QStringLiteral("fw_b"), QStringLiteral("串口回显"), 1'600'000'000'000, {{0, QByteArray(900, 'y')}}}});
        service_.setFiles({{QStringLiteral("src/main.cpp"), 1536}, {QStringLiteral("README.md"), 12},
                           {QStringLiteral("src/util/led.h"), 240}, {QStringLiteral("platformio.ini"), 300}});
        // Five lines, each ending in a line break; the preview test counts its rows from this
        // text.
        service_.setFileContent(QStringLiteral("#include <Arduino.h>\n\nvoid setup() {\n  pinMode(2, OUTPUT);\n}\n"));
        surface = showAndConnect(inputs());
        // An empty optional means there is no reason against flashing, so the request gets as far
        // as the approval card.
        surface->session()->flashUnavailable = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        scope.setProgress(&progress);

        window.resize(1100, 720);
        engine_.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine_);
        component.setData("import QtQuick\nimport OrvexDeck\nAgentEmbeddedSurfaceView {}",
                          QUrl(QStringLiteral("qrc:/tests/AgentBoardSurfaceShot.qml")));
        ASSERT_FALSE(component.isError()) << component.errorString().toStdString();
        // Both objects are handed over at creation, so the view has them before it completes. A
        // root that is not a QQuickItem gives null and stops at the ASSERT.
        view.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{QStringLiteral("surface"), QVariant::fromValue<QObject *>(surface)},
             {QStringLiteral("flashScope"), QVariant::fromValue<QObject *>(&scope)}})));
        ASSERT_TRUE(view);
        view->setParentItem(window.contentItem());
        view->setSize(window.size());
        window.show();
        // Clicks and window grabs need a window that is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        OrvexToasts::instance()->setOverlay(window.contentItem());
    }
    void TearDown() override
    {
        // The toasts object is shared beyond this fixture, so it must let go of the window's item
        // before the window is destroyed.
        OrvexToasts::instance()->setOverlay(nullptr);
        // The theme is shared as well, and picture() leaves it dark; later tests should start from
        // the system setting.
        QCoro::waitFor(OrvexThemeController::instance()->set(OrvexThemeController::Mode::System));
        // The view refers to the surface, so it goes before the base class tears down.
        view.reset();
        BoardSurfaceTestBase::TearDown();
    }

    // Records what was flashed, then waits for a change of the release object's name. That signal
    // fires only when the name really changes, so setting the same name again would not wake it.
    QCoro::Task<QString> flashBuild(QList<AgentBuildArtifact> artifacts) override
    {
        flashed_.append(artifacts);
        co_await nextSignal(&release, &QObject::objectNameChanged);
        co_return QStringLiteral("烧录完成");
    }

    // Searches again on each round, because QML may create an item later, or create it before it
    // is visible and has a width.
    QQuickItem *shown(const QString &name)
    {
        QQuickItem *found = nullptr;
        spinUntil([&] {
            found = findItem(window.contentItem(), name);
            return found && found->isVisible() && found->width() > 0;
        }, 15000);
        return found;
    }
    // Mouse events take window coordinates, so the item's centre is mapped to the scene first.
    void click(const QString &name)
    {
        QQuickItem *item = shown(name);
        ASSERT_TRUE(item) << name.toStdString();
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
    }
    // before: brings back a moment that would be over by the time the theme has changed.
    void picture(const QString &view, const std::function<void()> &before = {})
    {
        // The parameter named view is a part of the file name here and hides the member of the
        // same name. Each picture is taken once per theme, after the colour transition has ended,
        // so no half-changed colours are saved.
        for (const auto mode : {OrvexThemeController::Mode::Light, OrvexThemeController::Mode::Dark}) {
            QCoro::waitFor(OrvexThemeController::instance()->set(mode));
            ASSERT_TRUE(spinUntil([] { return !OrvexTheme::instance()->transitioning(); }));
            if (before)
                before();
            // Gives running animations time to settle before the grab.
            QTest::qWait(400);
            const QImage image = window.grabWindow();
            ASSERT_FALSE(image.isNull());
            image.save(screenshotPath(QStringLiteral("agent-board-") + view + u'-' + OrvexThemeController::modeName(mode)));
            // A blank or single-coloured frame would fail here even though the grab itself
            // succeeded.
            EXPECT_GT(distinctColours(image, 5), 4);
        }
    }
    // The controller belongs to the panel inside the QML view, so it is read from that item's
    // property; without a panel the result is null.
    AgentPanelController *controller() const
    {
        QQuickItem *panel = findItem(window.contentItem(), QStringLiteral("agent-panel"));
        return panel ? panel->property("controller").value<AgentPanelController *>() : nullptr;
    }

    AgentEmbeddedSurface *surface = nullptr;
    // Declared before the scope that points to it, so it is destroyed after it.
    AgentFlashProgress progress;
    AgentFlashProgressScope scope;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> view;
    QObject release;
};

// Follows one flash through waiting, writing and celebrating, with the strands, spotlight and
// buttons checked at each stage.
TEST_F(AgentBoardSurfaceWindow, TheAgentsFlashIsAnsweredOnItsCardUnderTheSpotlightThenWrittenAndCelebrated)
{
    // The first message takes the first reply. The second message takes the other two: the flash
    // call, then the closing text once the flash has returned its result.
    model.script(kChatPath, {text("好的，先看看。"), toolCall("f1", "flash", Json{{"name", "LED 闪烁"}}), text("烧录好了")});
    // A first message, so the strands have their home under the conversation.
    awaitTask(surface->session()->send(QStringLiteral("看看工程")), 60000);
    QQuickItem *toggle = shown(QStringLiteral("agent-firmware-toggle"));
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->property("tooltip").toString(), QStringLiteral("固件（2）"));

    // Left running on purpose: the turn cannot end before the card is approved, so waiting for it
    // here would block the test.
    RunningTask turn(surface->session()->send(QStringLiteral("烧录 LED 闪烁")));
    // The firmware card opens by itself and the strands come to rest on the record.
    ASSERT_TRUE(shown(QStringLiteral("agent-firmware-approve-fw_a")));
    AgentPanelController *panel = controller();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(spinUntil([&] { return panel->choreography()->strandsAtRecord(); }, 10000));
    EXPECT_EQ(panel->choreography()->strandsRecordId(), QStringLiteral("fw_a"));
    QQuickItem *spotlight = shown(QStringLiteral("agent-flash-spotlight"));
    ASSERT_TRUE(spotlight);
    ASSERT_TRUE(spinUntil([&] { return spotlight->opacity() == 1; }));
    // Only 暂不烧录 and 烧录 on the waiting card: no share, download, flash or delete.
    for (const char *hidden : {"agent-firmware-share-fw_a", "agent-firmware-download-fw_a", "agent-firmware-flash-fw_a",
                               "agent-firmware-delete-fw_a"})
        EXPECT_FALSE(findItem(window.contentItem(), QString::fromLatin1(hidden))->isVisible()) << hidden;
    EXPECT_TRUE(shown(QStringLiteral("agent-firmware-skip-fw_a")));
    picture(QStringLiteral("awaiting"));

    // Approval starts flashBuild, which then suspends, so the card stays in its writing state.
    click(QStringLiteral("agent-firmware-approve-fw_a"));
    ASSERT_TRUE(shown(QStringLiteral("agent-firmware-writing-fw_a")));
    progress.setValue(0.42);
    QQuickItem *fill = nullptr;
    // The fill's name carries no record id, so it is searched for inside fw_a's own progress area.
    // At 0.42 it has to cover 42 % of its parent's width, within one percentage point.
    ASSERT_TRUE(spinUntil([&] {
        QQuickItem *area = findItem(window.contentItem(), QStringLiteral("agent-firmware-progress-fw_a"));
        fill = area ? findItem(area, QStringLiteral("agent-firmware-progress-fill")) : nullptr;
        return fill && fill->width() > 0;
    }));
    EXPECT_NEAR(fill->width() / fill->parentItem()->width(), 0.42, 0.01);
    // Everything else waits while the board is written.
    QQuickItem *otherFlash = shown(QStringLiteral("agent-firmware-flash-fw_b"));
    // The button stays visible on the other card and is only marked unavailable.
    EXPECT_FALSE(otherFlash->property("available").toBool());
    EXPECT_TRUE(spinUntil([&] { return spotlight->opacity() == 0; }));
    picture(QStringLiteral("flashing"));

    // The changed name wakes flashBuild, which then returns its success text.
    release.setObjectName(QStringLiteral("done"));
    // The agent's success is celebrated on the card for 2 s.
    ASSERT_TRUE(spinUntil([&] { return panel->firmware()->celebratingRecordId() == QStringLiteral("fw_a"); }, 30000));
    EXPECT_TRUE(spinUntil([&] { return findItem(window.contentItem(), QStringLiteral("agent-flash-celebration")) != nullptr; }));
    turn.finish(60000);
    // Changing the theme can outlast the 2 s celebration, so it is started again before each grab.
    // The grab follows after 300 + 400 ms, well inside that time.
    picture(QStringLiteral("celebrating"), [&] {
        panel->firmware()->startCelebration(QStringLiteral("fw_a"));
        QTest::qWait(300);
    });
    // Home again once the flash is over.
    EXPECT_TRUE(spinUntil([&] { return !panel->choreography()->homeHidden(); }, 10000));
}

// Walks from the closed tree into a folder, on to a file's preview and back again.
TEST_F(AgentBoardSurfaceWindow, TheWorkspaceTreeOpensFoldersAndPreviewsATextFile)
{
    click(QStringLiteral("agent-workspace-toggle"));
    ASSERT_TRUE(shown(QStringLiteral("agent-workspace-dir-src")));
    EXPECT_TRUE(shown(QStringLiteral("agent-workspace-file-README.md")));
    // A file in a closed folder has no item at all, which is stricter than being hidden.
    EXPECT_EQ(findItem(window.contentItem(), QStringLiteral("agent-workspace-file-src/main.cpp")), nullptr);
    click(QStringLiteral("agent-workspace-dir-src"));
    ASSERT_TRUE(shown(QStringLiteral("agent-workspace-file-src/main.cpp")));
    EXPECT_TRUE(shown(QStringLiteral("agent-workspace-dir-src/util")));
    picture(QStringLiteral("tree"));

    click(QStringLiteral("agent-workspace-file-src/main.cpp"));
    QQuickItem *content = shown(QStringLiteral("agent-workspace-preview-content"));
    ASSERT_TRUE(content);
    // The text after the last line break counts as an empty sixth row.
    ASSERT_TRUE(spinUntil([&] { return content->property("count").toInt() == 6; }))
        << "five lines ending in a line break show six";
    EXPECT_EQ(shown(QStringLiteral("agent-workspace-preview-name"))->property("text").toString(), QStringLiteral("main.cpp"));
    picture(QStringLiteral("preview"));

    click(QStringLiteral("agent-workspace-preview-back"));
    // The page has to be found and be invisible: going back hides it and does not remove it.
    EXPECT_TRUE(spinUntil([&] {
        QQuickItem *page = findItem(window.contentItem(), QStringLiteral("agent-workspace-preview"));
        return page && !page->isVisible();
    }));
}

} // namespace
