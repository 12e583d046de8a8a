// The phone home from the application's real root in a real window: the four tabs and
// their navigation (pages and scroll positions kept across tabs, re-selection from the
// native bar and from the in-app bar), the tab bar handed to a scripted native shell
// (every kind of answer), the explore tab over a loopback forum, and the home's end:
// what it disposes, in which order, and what outlives it.
#include "mobile/explore/explore_feed_controller.h"
#include "mobile/home/mobile_home_controller.h"
#include "mobile/native_shell/mobile_native_shell.h"
#include "mobile/native_shell/mobile_native_shell_host.h"
#include "products/portals/community_portal_controller.h"
#include "products/portals/resource_portal_controller.h"

#include "fixtures/http/loopback_http_server.h"
#include "support/await_task.h"
#include "support/quick_scene_driver.h"
#include "support/scoped_environment.h"
#include "support/scripted_native_shell_peer.h"
#include "support/sign_in_app_rig.h"

#include <QQmlProperty>
#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace {

using Answer = ScriptedNativeShellPeer::Answer;
using json = nlohmann::ordered_json;
using sign_in_rig::PhoneMode;
using sign_in_rig::SignInApp;

// A loopback forum for the explore tab, and the native side's channel for the home.
struct HomeSites {
    // The tests declare HomeSites before their SignInApp, so the app is torn down first, while the
    // forum and the channel registry it uses still exist.
    LoopbackHttpServer forum;
    ScopedEnvironment environment;
    ScriptedNativeShellPeer native;

    HomeSites()
    {
        // The addresses reach the app through the environment, so HomeSites has to be built before
        // the app is.
        environment.set("ORVEXDECK_FORUM_URL", forum.url(QStringLiteral("/")).toString().toUtf8());
        environment.set("ORVEXDECK_FEATURED_PICTURE_URL", forum.url(QStringLiteral("/featured.png")).toString().toUtf8());
        // The shell singleton keeps using a registry owned by this struct, so the destructor has
        // to take it away again before the struct's members go.
        MobileNativeShell::setChannels(&native.registry);
        // The flag outlives a test: a tab bar handed over in an earlier one would otherwise still
        // count as active here.
        MobileNativeShell::instance()->setActive(false);
    }
    ~HomeSites()
    {
        MobileNativeShell::setChannels(nullptr);
        MobileNativeShell::instance()->setActive(false);
    }

    void serveTopics(int count, bool withCategories)
    {
        // Topic i has i posts, all in category 1. Without withCategories no route is set for the
        // category list, so its request fails and the rows have no category name to show.
        json topics = json::array();
        for (int i = 1; i <= count; ++i)
            topics.push_back({{"id", i}, {"title", "话题 " + std::to_string(i)}, {"slug", "t" + std::to_string(i)},
                              {"posts_count", i}, {"category_id", 1}});
        LoopbackHttpServer::Response latest;
        latest.body = QByteArray::fromStdString(json({{"topic_list", {{"topics", topics}}}}).dump());
        forum.route(QStringLiteral("/latest.json"), latest);
        if (withCategories) {
            LoopbackHttpServer::Response categories;
            categories.body = R"({"category_list":{"categories":[{"id":1,"name":"问答"}]}})";
            forum.route(QStringLiteral("/categories.json"), categories);
        }
    }
};

PhoneMode look(OrvexTargetPlatform platform) { return PhoneMode{platform}; }

// The home, offline, from the sign-in screen.
QQuickItem *openHome(SignInApp &app)
{
    app.click(app.waitFor(QStringLiteral("mobile-auth-offline")));
    return app.waitFor(QStringLiteral("mobile-home"));
}

MobileHomeController *controllerOf(QQuickItem *home)
{
    // The null check allows a home that was not found. The result is null then, and also when the
    // property holds no MobileHomeController.
    return home ? home->property("controller").value<MobileHomeController *>() : nullptr;
}

QStringList shownTexts(QQuickItem *root, const QString &name)
{
    QStringList texts;
    QuickSceneDriver::collectTexts(sign_in_rig::shownNamed(root, name), texts);
    return texts;
}

// A fixed wait with the event loop running. It serves two ends: letting a page or gesture finish
// its motion, and giving something unwanted the time to happen before a test checks that it did
// not.
void settle() { QTest::qWait(450); }

TEST(MobileHomeFeed, TheExploreTabShowsTheFallbackRowsUntilTheForumAnswers)
{
    for (const auto platform : {OrvexTargetPlatform::IOS, OrvexTargetPlatform::Android}) {
        HomeSites sites; // the forum answers 404 to everything
        SignInApp app(look(platform));
        ASSERT_NE(openHome(app), nullptr);
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-explore-hero")), nullptr);
        EXPECT_TRUE(shownTexts(app.root.get(), QStringLiteral("mobile-explore-hero"))
                        .contains(QStringLiteral("Tiramel ROS 智能机械臂")));
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-explore-item-1")), nullptr);
        // The whole list of texts is compared, so a text added anywhere in the row fails too, not
        // just a changed title.
        EXPECT_EQ(shownTexts(app.root.get(), QStringLiteral("mobile-explore-item-0")),
                  (QStringList{QStringLiteral("欢迎来到 Kelvador 社区"), QStringLiteral("社区 · 0 回复")}));
        EXPECT_EQ(shownTexts(app.root.get(), QStringLiteral("mobile-explore-item-1")),
                  (QStringList{QStringLiteral("产品资料与课程中心"), QStringLiteral("资料 · 0 回复")}));
        // There are exactly two fallback rows, so index 2 must be absent.
        EXPECT_EQ(sign_in_rig::shownNamed(app.root.get(), QStringLiteral("mobile-explore-item-2")), nullptr);
        // The tab's header: the date and "探索", and the account button the root gives the home.
        EXPECT_NE(sign_in_rig::shownNamed(app.root.get(), QStringLiteral("mobile-large-title-date")), nullptr);
        EXPECT_NE(sign_in_rig::shownNamed(app.root.get(), QStringLiteral("mobile-explore-account-button")), nullptr);
    }
}

TEST(MobileHomeFeed, ALoadedForumShowsTheFeaturedCardAndElevenTopicsAndArticlesAreTitledByCategory)
{
    HomeSites sites;
    sites.serveTopics(20, false);
    SignInApp app(look(OrvexTargetPlatform::IOS));
    ASSERT_NE(openHome(app), nullptr);
    ASSERT_NE(app.waitFor(QStringLiteral("mobile-explore-item-10")), nullptr);
    // Twenty topics are served but the rows end at index 10, which shows the cap of eleven.
    EXPECT_EQ(sign_in_rig::shownNamed(app.root.get(), QStringLiteral("mobile-explore-item-11")), nullptr);
    // Row i holds topic i + 1 and reads i replies, since the post count includes the opening post:
    // topic 1 with one post reads "0 回复", topic 11 with eleven reads "10 回复". With no categories
    // the line has no name in front.
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(shownTexts(app.root.get(), QStringLiteral("mobile-explore-item-%1").arg(i)),
                  (QStringList{QStringLiteral("话题 %1").arg(i + 1), QStringLiteral("%1 回复").arg(i)}));

    // Without categories a topic's article is "文章"; the featured one is "新品推荐".
    app.click(app.waitFor(QStringLiteral("mobile-explore-item-0")));
    QQuickItem *article = app.waitFor(QStringLiteral("mobile-explore-article"));
    ASSERT_NE(article, nullptr);
    EXPECT_EQ(article->property("title").toString(), QStringLiteral("文章"));
    // The page has to finish sliding in first, or the tap on its back button could land where the
    // button no longer is.
    settle();
    app.click(app.waitFor(QStringLiteral("mobile-header-back")));
    // The first article has to be gone before the card is tapped. The next wait is for the same
    // object name and would otherwise find the old page with its old title.
    ASSERT_TRUE(spinUntil([&] { return sign_in_rig::shownNamed(app.root.get(), QStringLiteral("mobile-explore-article")) == nullptr; }));
    settle();
    app.click(app.waitFor(QStringLiteral("mobile-explore-hero")));
    article = app.waitFor(QStringLiteral("mobile-explore-article"));
    ASSERT_NE(article, nullptr);
    EXPECT_EQ(article->property("title").toString(), QStringLiteral("新品推荐"));
}

// A finger's pull down the page, from `from` to `to`, held still before it lets go.
void pull(SignInApp &app, QPoint from, QPoint to)
{
    // Twenty moves 16 ms apart: from (195, 200) to (195, 650) the tenth is at (195, 425). The
    // release comes 200 ms after the last one, so the finger's speed is gone and the view does not
    // take the drag for a flick.
    QTest::mousePress(&app.window, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 20; ++step)
        QTest::mouseMove(&app.window, from + (to - from) * step / 20, 16);
    QTest::mouseRelease(&app.window, Qt::LeftButton, {}, to, 200);
}

TEST(MobileHomeFeed, PullingTheFeedDownReloadsItOnceUnderTheLooksRefreshControl)
{
    for (const auto platform : {OrvexTargetPlatform::IOS, OrvexTargetPlatform::Android}) {
        const bool ios = platform == OrvexTargetPlatform::IOS;
        SCOPED_TRACE(ios ? "iOS look" : "Android look");
        HomeSites sites;
        sites.serveTopics(3, true);
        // The topics arrive in two halves 1.5 s apart: a load lasts long enough to be seen.
        LoopbackHttpServer::Response slow;
        // The single topic has a title that the first answer did not have, so the row can show
        // that the reload's data arrived.
        slow.body = QByteArray::fromStdString(
            json({{"topic_list", {{"topics", json::array({{{"id", 9}, {"title", "新话题"}, {"slug", "n"}}})}}}}).dump());
        // Half the size plus one always gives two pieces: 101 bytes go as 51 and 50. Plain halves
        // would split an odd size into three, 50, 50 and 1, and add another pause.
        slow.chunkSize = int(slow.body.size() / 2 + 1);
        slow.chunkInterval = std::chrono::milliseconds(1500);
        SignInApp app(look(platform));
        QQuickItem *home = openHome(app);
        ASSERT_NE(home, nullptr);
        ExploreFeedController *feed = controllerOf(home)->exploreFeed();
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-explore-item-2")), nullptr);
        // The first load has to be over before the pull. Otherwise the pull would meet a running
        // load and start none of its own.
        ASSERT_TRUE(spinUntil([&] { return !feed->loading(); }));
        ASSERT_EQ(sites.forum.requestCount(QStringLiteral("/latest.json")), 1);
        // The first load, started by the home, shows no refresh control.
        EXPECT_EQ(sign_in_rig::shownNamed(app.root.get(), QStringLiteral("mobile-explore-refresh")), nullptr);
        settle();

        QQuickItem *scroll = app.waitFor(QStringLiteral("mobile-explore-scroll"));
        ASSERT_NE(scroll, nullptr);
        if (!ios) {
            // The Android indicator answers only a drag that starts at the top edge.
            scroll->setProperty("contentY", 300);
            // The drag of 550 points is longer than the 300 to the top, so the content arrives
            // there with the finger still pulling. Even so, neither the loading flag nor the
            // request count may change.
            pull(app, QPoint(195, 150), QPoint(195, 700));
            settle();
            EXPECT_EQ(scroll->property("contentY").toReal(), 0);
            EXPECT_FALSE(feed->loading());
            EXPECT_EQ(sites.forum.requestCount(QStringLiteral("/latest.json")), 1);
        }

        // Routed only now: the first load stays quick, and the pull meets the slow answer.
        sites.forum.route(QStringLiteral("/latest.json"), slow);
        pull(app, QPoint(195, 200), QPoint(195, 650));
        // Checked without a spin: the load has to be running when the finger lets go, and the slow
        // answer keeps it running while the control is looked at.
        ASSERT_TRUE(feed->loading());
        QQuickItem *control = sign_in_rig::shownNamed(app.root.get(), QStringLiteral("mobile-explore-refresh"));
        ASSERT_NE(control, nullptr);
        if (ios) {
            // The control keeps its room above the content while the load runs.
            EXPECT_NE(sign_in_rig::shownNamed(control, QStringLiteral("mobile-refresh-control")), nullptr);
            // A contentY of -60 means the content is held 60 points below its top. The limit of
            // one second is shorter than the 1.5 s pause in the answer.
            ASSERT_TRUE(spinUntil([&] { return scroll->property("contentY").toReal() == -60; }, 1000));
        } else {
            // The content stays; the disc rests at its displacement from the top.
            QQuickItem *disc = sign_in_rig::shownNamed(control, QStringLiteral("mobile-refresh-indicator"));
            ASSERT_NE(disc, nullptr);
            EXPECT_EQ(scroll->property("contentY").toReal(), 0);
            ASSERT_TRUE(spinUntil([&] { return disc->y() == 40; }, 1000));
        }

        // A second pull while the first load runs starts nothing.
        settle();
        pull(app, QPoint(195, 200), QPoint(195, 650));
        // The count is read only after the load has ended: one request from the start and one from
        // the first pull. A third would have come from the second pull.
        ASSERT_TRUE(spinUntil([&] { return !feed->loading(); }, 10000));
        EXPECT_EQ(sites.forum.requestCount(QStringLiteral("/latest.json")), 2);
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-explore-item-0")), nullptr);
        EXPECT_EQ(shownTexts(app.root.get(), QStringLiteral("mobile-explore-item-0")).value(0), QStringLiteral("新话题"));
        // The control goes once the load has ended, and the content is back at the top (its
        // motion may take a busy machine a while).
        EXPECT_TRUE(spinUntil(
            [&] { return sign_in_rig::shownNamed(app.root.get(), QStringLiteral("mobile-explore-refresh")) == nullptr; },
            8000));
        EXPECT_TRUE(spinUntil([&] { return scroll->property("contentY").toReal() == 0; }, 8000))
            << "contentY " << scroll->property("contentY").toReal() << " moving " << scroll->property("moving").toBool();
        // Read once more at the end, to catch a reload that was put off until the first one had
        // finished.
        EXPECT_EQ(sites.forum.requestCount(QStringLiteral("/latest.json")), 2);
    }
}

TEST(MobileHome, TabsKeepTheirPagesAndScrollPositions)
{
    for (const auto platform : {OrvexTargetPlatform::IOS, OrvexTargetPlatform::Android}) {
        const bool ios = platform == OrvexTargetPlatform::IOS;
        SCOPED_TRACE(ios ? "iOS look" : "Android look");
        HomeSites sites;
        sites.serveTopics(20, true);
        SignInApp app(look(platform));
        ASSERT_NE(openHome(app), nullptr);
        const QString tab = ios ? QStringLiteral("ios-tab-") : QStringLiteral("android-tab-");
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-explore-item-10")), nullptr);
        QQuickItem *scroll = app.waitFor(QStringLiteral("mobile-explore-scroll"));
        ASSERT_NE(scroll, nullptr);
        // The feed's rows and pictures settle first (a busy machine lays them out late), so
        // the position set is the one the tab must keep.
        double height = -1;
        // std::exchange stores the new height and hands back the old one, so the condition holds
        // once two readings 450 ms apart agree. The start value of -1 makes the first reading
        // fail.
        ASSERT_TRUE(spinUntil([&] {
            settle();
            const double now = scroll->property("contentHeight").toReal();
            return std::exchange(height, now) == now;
        }, 15000));
        scroll->setProperty("contentY", 300);
        settle();
        // Makes sure the list is long enough to stay at 300. The later checks would otherwise
        // compare with a position it never kept.
        ASSERT_EQ(scroll->property("contentY").toReal(), 300);

        app.click(app.waitFor(tab + QStringLiteral("2")));
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-community")), nullptr);
        app.click(app.waitFor(tab + QStringLiteral("0")));
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-explore")), nullptr);
        // The same item is read as before the switch, so the test relies on the tab's page being
        // kept and not built anew.
        EXPECT_EQ(scroll->property("contentY").toReal(), 300);

        if (ios) {
            // A page pushed on a tab stays there while another tab is shown.
            app.click(app.waitFor(QStringLiteral("mobile-explore-item-1")));
            ASSERT_NE(app.waitFor(QStringLiteral("mobile-explore-article")), nullptr);
            settle();
            app.click(app.waitFor(tab + QStringLiteral("1")));
            ASSERT_NE(app.waitFor(QStringLiteral("mobile-products")), nullptr);
            // Going back to the tab has to show the pushed article and not the feed. The feed's
            // own position is checked once the article has been popped.
            app.click(app.waitFor(tab + QStringLiteral("0")));
            ASSERT_NE(app.waitFor(QStringLiteral("mobile-explore-article")), nullptr);
            settle();
            app.click(app.waitFor(QStringLiteral("mobile-header-back")));
            ASSERT_NE(app.waitFor(QStringLiteral("mobile-explore")), nullptr);
            settle();
            EXPECT_EQ(scroll->property("contentY").toReal(), 300);
        } else {
            // The Android look pushes on the phone's navigator, over the tabs and the bar.
            app.click(app.waitFor(QStringLiteral("mobile-explore-item-1")));
            ASSERT_NE(app.waitFor(QStringLiteral("mobile-explore-article")), nullptr);
            settle();
            EXPECT_EQ(sign_in_rig::shownNamed(app.root.get(), QStringLiteral("mobile-navigation-bar")), nullptr);
            app.click(app.waitFor(QStringLiteral("mobile-header-back")));
            ASSERT_NE(app.waitFor(QStringLiteral("mobile-navigation-bar")), nullptr);
            EXPECT_EQ(scroll->property("contentY").toReal(), 300);
        }
    }
}

TEST(MobileHome, TheNativeBarsReselectionReturnsToTheFirstPageAndTheInAppBarsLeavesIt)
{
    {
        HomeSites sites;
        // Answering true gives the bar to the scripted peer. Taps on it then come through tapTab,
        // as there is no in-app bar left to click.
        sites.native.answer(QStringLiteral("configureTabs"), Answer::with(true));
        SignInApp app(look(OrvexTargetPlatform::IOS));
        QQuickItem *home = openHome(app);
        ASSERT_NE(home, nullptr);
        // First the controller's state and then the view: the in-app bar leaves the scene as a
        // result of the first, perhaps a little later.
        ASSERT_TRUE(spinUntil([&] { return controllerOf(home)->nativeTabBarActive(); }));
        ASSERT_TRUE(spinUntil([&] { return sign_in_rig::shownNamed(home, QStringLiteral("ios-liquid-glass-tab-bar")) == nullptr; }));
        app.click(app.waitFor(QStringLiteral("mobile-explore-item-0")));
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-explore-article")), nullptr);
        settle();
        // Another tab and back keep the page; the shown tab again returns to its first page.
        EXPECT_FALSE(sites.native.tapTab(2).value.isValid());
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-community")), nullptr);
        sites.native.tapTab(0);
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-explore-article")), nullptr);
        settle();
        // Tab 0 is already shown, so this tap is a re-selection. The one before it came from tab 2
        // and was a plain switch, which kept the article.
        sites.native.tapTab(0);
        ASSERT_TRUE(spinUntil([&] { return sign_in_rig::shownNamed(home, QStringLiteral("mobile-explore-article")) == nullptr; }));
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-explore")), nullptr);
        // Outside 0..3 or not an integer: nothing.
        for (const QVariant &tap : {QVariant(4), QVariant(QStringLiteral("1")), QVariant()})
            EXPECT_FALSE(sites.native.tapTab(tap).value.isValid());
        // The selection has not moved, so 4 was not accepted as an index and the string "1" was
        // not converted into one.
        EXPECT_EQ(controllerOf(home)->selectedTab(), 0);
    }
    {
        HomeSites sites;
        sites.native.answer(QStringLiteral("configureTabs"), Answer::with(false));
        SignInApp app(look(OrvexTargetPlatform::IOS));
        QQuickItem *home = openHome(app);
        ASSERT_NE(app.waitFor(QStringLiteral("ios-liquid-glass-tab-bar")), nullptr);
        app.click(app.waitFor(QStringLiteral("mobile-explore-item-0")));
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-explore-article")), nullptr);
        settle();
        app.click(app.waitFor(QStringLiteral("ios-tab-0")));
        // A return to the first page would take time to show, so checking right after the tap
        // would pass too early.
        settle();
        EXPECT_NE(sign_in_rig::shownNamed(home, QStringLiteral("mobile-explore-article")), nullptr);
    }
}

TEST(MobileHome, TheTabBarIsHandedOverOnlyOnExactlyTrue)
{
    for (const auto &c : ScriptedNativeShellPeer::handOverAnswers()) {
        SCOPED_TRACE(c.name);
        HomeSites sites;
        // A registry on which nobody answers, used for the case that has no answer at all.
        MethodChannelRegistry bare;
        if (c.answer)
            sites.native.answer(QStringLiteral("configureTabs"), *c.answer);
        else
            MobileNativeShell::setChannels(&bare);
        MethodChannelRegistry &registry = c.answer ? sites.native.registry : bare;
        SignInApp app(look(OrvexTargetPlatform::IOS));
        QQuickItem *home = openHome(app);
        ASSERT_NE(home, nullptr);
        // The bare registry counts no calls, so for the case without an answer the condition is
        // true at once, and the settle below gives the home its time.
        ASSERT_TRUE(spinUntil([&] { return !c.answer || sites.native.callCount(QStringLiteral("configureTabs")) == 1; }));
        settle();
        // Four places have to agree on the outcome: the home's controller, the shell singleton,
        // the in-app bar in the scene, and the handler for taps from the native side, which is
        // registered only after a hand-over.
        EXPECT_EQ(controllerOf(home)->nativeTabBarActive(), c.handedOver);
        EXPECT_EQ(MobileNativeShell::instance()->active(), c.handedOver);
        EXPECT_EQ(sign_in_rig::shownNamed(home, QStringLiteral("ios-liquid-glass-tab-bar")) != nullptr, !c.handedOver);
        EXPECT_EQ(registry.hasApplicationHandler(OrvexChannels::nativeShell), c.handedOver);
    }

    // Not answered at all: the in-app bar stays, and the Android look never asks.
    HomeSites silent;
    silent.native.answer(QStringLiteral("configureTabs"), Answer::never());
    {
        SignInApp app(look(OrvexTargetPlatform::IOS));
        QQuickItem *home = openHome(app);
        ASSERT_NE(app.waitFor(QStringLiteral("ios-liquid-glass-tab-bar")), nullptr);
        EXPECT_FALSE(controllerOf(home)->nativeTabBarActive());
    }
    // Kept after the iOS app has gone and compared again once the Android home is open. Both share
    // one peer, so a single request from the Android look would raise it to 2.
    const int asked = silent.native.callCount(QStringLiteral("configureTabs"));
    EXPECT_EQ(asked, 1);
    SignInApp android(look(OrvexTargetPlatform::Android));
    ASSERT_NE(openHome(android), nullptr);
    settle();
    EXPECT_EQ(silent.native.callCount(QStringLiteral("configureTabs")), asked);
}

TEST(MobileHome, SigningOutHidesTheNativeBarButDialogsStayNativeAndTheNextHomeHandsOverAnew)
{
    HomeSites sites;
    sites.native.answer(QStringLiteral("configureTabs"), Answer::with(true));
    SignInApp app(look(OrvexTargetPlatform::IOS));
    QQuickItem *home = openHome(app);
    ASSERT_TRUE(spinUntil([&] { return controllerOf(home)->nativeTabBarActive(); }));
    app.state->backToLogin();
    ASSERT_NE(app.waitFor(QStringLiteral("mobile-auth")), nullptr);
    // The home goes once the sign-in has faded in.
    ASSERT_TRUE(spinUntil([&] { return !sites.native.registry.hasApplicationHandler(OrvexChannels::nativeShell); }));
    EXPECT_EQ(sites.native.callCount(QStringLiteral("setTabBarVisible")), 1);
    // The home's end does not reset the shell's flag: the bar is hidden, yet the shell still
    // counts as handed over.
    EXPECT_TRUE(MobileNativeShell::instance()->active());

    // The earlier pointer belongs to the home that was destroyed at sign-out, so it is replaced
    // before it is used again.
    home = openHome(app);
    ASSERT_NE(home, nullptr);
    // The peer counts over the whole test, so 2 means that the new home asked for itself and did
    // not rely on the first answer.
    ASSERT_TRUE(spinUntil([&] { return sites.native.callCount(QStringLiteral("configureTabs")) == 2; }));
    ASSERT_TRUE(spinUntil([&] { return controllerOf(home)->nativeTabBarActive(); }));
}

// Stand-ins that write down when they are disposed.
struct DisposalLog {
    QStringList entries;
};

// Puts a log entry in front of the dispose() of any base class that declares it virtual, and
// otherwise leaves the base as it is. The log is held by reference, so it has to outlive each
// object made from this template.
template<typename Base>
class Recording : public Base {
public:
    // The first two arguments are for the log. The rest are forwarded unchanged to the base class,
    // whatever its constructor takes.
    template<typename... Arguments>
    Recording(DisposalLog &log, QString name, Arguments &&...arguments)
        : Base(std::forward<Arguments>(arguments)...), log_(log), name_(std::move(name))
    {
    }
    void dispose() override
    {
        // Written before the base does its work, so whatever else gets logged while the base is
        // disposed stands after this name.
        log_.entries.append(name_);
        Base::dispose();
    }

protected:
    DisposalLog &log_;
    QString name_;
};

class RecordingShellHost : public Recording<MobileNativeShellHost> {
public:
    using Recording::Recording;
    QCoro::Task<> setTabBarVisible() override
    {
        // This function is not a coroutine itself, so the entry is written when it is called,
        // whether or not the task it returns ever finishes.
        log_.entries.append(QStringLiteral("hide native bar"));
        return MobileNativeShellHost::setTabBarVisible();
    }
};

TEST(MobileHome, TheHomeDisposesTheShellHostThenItsThreeControllersAndHidesOnlyAnActiveNativeBar)
{
    for (const bool handedOver : {true, false}) {
        SCOPED_TRACE(handedOver ? "native bar active" : "in-app bar");
        HomeSites sites;
        // The native side never answers the hiding: the home does not wait for it.
        sites.native.answer(QStringLiteral("configureTabs"), Answer::with(handedOver));
        sites.native.answer(QStringLiteral("setTabBarVisible"), Answer::never());
        DisposalLog log;
        // The home builds its parts through these factories. They capture the log and the sites by
        // reference, so the home has to be gone before either of them, which the reset below
        // ensures.
        MobileHomeParts parts;
        parts.communityPortal = [&] { return new Recording<CommunityPortalController>(log, QStringLiteral("community")); };
        parts.resourcePortal = [&] { return new Recording<ResourcePortalController>(log, QStringLiteral("resources")); };
        parts.exploreFeed = [&] {
            return new Recording<ExploreFeedController>(log, QStringLiteral("explore"), sites.forum.url(QStringLiteral("/")),
                                                        nullptr);
        };
        parts.nativeShellHost = [&] {
            return std::make_unique<RecordingShellHost>(log, QStringLiteral("shell host"), &sites.native.registry);
        };
        // Built without the application or a scene, so nothing but the home can dispose of the
        // recorded parts.
        auto home = std::make_unique<MobileHomeController>(std::move(parts), nullptr);
        home->setIsIOS(true);
        home->start();
        ASSERT_TRUE(spinUntil([&] { return sites.native.callCount(QStringLiteral("configureTabs")) == 1; }));
        // The count rises when the request arrives. One more round of events lets the answer reach
        // the controller before its state is checked.
        QCoreApplication::processEvents();
        ASSERT_EQ(home->nativeTabBarActive(), handedOver);
        // The log is read right after this, with no event loop in between. All the disposing
        // therefore has to happen inside the destructor, although the hiding request is never
        // answered.
        home.reset();
        // The two lists differ only in the first entry. The hiding has to be asked for before the
        // shell host is disposed, and the host goes before the three controllers.
        const QStringList expected = handedOver
            ? QStringList{QStringLiteral("hide native bar"), QStringLiteral("shell host"), QStringLiteral("community"),
                          QStringLiteral("resources"), QStringLiteral("explore")}
            : QStringList{QStringLiteral("shell host"), QStringLiteral("community"), QStringLiteral("resources"),
                          QStringLiteral("explore")};
        EXPECT_EQ(log.entries, expected);
        EXPECT_EQ(sites.native.callCount(QStringLiteral("setTabBarVisible")), handedOver ? 1 : 0);
    }
}

} // namespace
