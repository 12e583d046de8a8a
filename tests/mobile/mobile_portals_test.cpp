// The phone's 社区 and 资料 tabs from the application's real root in a real window, on
// the real browser engine: the forum under its shortcut chips over the loopback forum,
// and the course catalogue (states, grid, pictures) with its course pages.
#include "mobile/home/mobile_home_controller.h"
#include "products/portals/resource_catalog.h"
#include "products/portals/resource_catalog_exception.h"
#include "products/portals/resource_portal_controller.h"

#include "fixtures/http/loopback_http_server.h"
#include "mobile/mobile_course_catalogue_page.h"
#include "mobile/mobile_portal_browser.h"
#include "mobile/mobile_portal_sites.h"
#include "support/quick_scene_driver.h"
#include "support/sign_in_app_rig.h"
#include "support/test_pictures.h"

#include <QJSEngine>
#include <gtest/gtest.h>

namespace {

using sign_in_rig::PhoneMode;
using sign_in_rig::shownNamed;
using sign_in_rig::SignInApp;

// The engine draws through the shared OpenGL context, asked for before the application exists.
const bool sharedOpenGlContextRequested = [] {
    // Qt reads this attribute when the application object is built, so it has to be set earlier.
    // The initializer of a namespace-scope constant runs before main, and the returned bool only
    // gives the constant something to hold.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

// Goes into SCOPED_TRACE, so a failure inside a loop over both looks says which pass it came from.
const char *lookName(OrvexTargetPlatform platform) { return platform == OrvexTargetPlatform::IOS ? "iOS look" : "Android look"; }

// Builds the tab button's object name, for example "ios-tab-2". The tests here use index 0 for the
// explore tab, 2 for the community and 3 for the resources.
QString tabName(OrvexTargetPlatform platform, int index)
{
    return (platform == OrvexTargetPlatform::IOS ? QStringLiteral("ios-tab-%1") : QStringLiteral("android-tab-%1")).arg(index);
}

// Enters through the offline button, so no account is signed in. Returns null when the home screen
// never appears or its controller property holds another type, so callers assert on the result.
// The pointer is borrowed and must not be used after the app is gone.
MobileHomeController *openHome(SignInApp &app)
{
    app.click(app.waitFor(QStringLiteral("mobile-auth-offline")));
    QQuickItem *home = app.waitFor(QStringLiteral("mobile-home"));
    return home ? home->property("controller").value<MobileHomeController *>() : nullptr;
}

// A fixed wait with the event loop running, for checks that something did not happen or stayed as
// it was, where there is no condition to wait for.
void settle() { QTest::qWait(400); }

// Runs a script in the page and returns its value.
QVariant run(SignInApp &app, QQuickItem *page, const QString &script)
{
    // The answer comes back through a callback, so it is collected in a JavaScript array. Copies
    // of a QJSValue refer to the same array, which is why a push made by the callback is visible
    // here.
    QJSValue results = app.engine.newArray();
    // The evaluated function takes the array and returns a second function that pushes into it.
    // Calling the first one with results therefore yields a callback bound to this one call.
    const QJSValue collect = app.engine.evaluate(QStringLiteral("(function (a) { return function (r) { a.push(r) } })"))
                                 .call({results});
    // Invoked by name because the page is only known as a QQuickItem here. The call returns before
    // the script has answered.
    QMetaObject::invokeMethod(page, "runJavaScript", Q_ARG(QString, script), Q_ARG(QJSValue, collect));
    // Waits on the array's length and not on its content, so a script that yields undefined still
    // counts as answered. After ten seconds without an answer the result is an invalid QVariant,
    // which matches none of the values the tests expect.
    if (!spinUntil([&] { return results.property(QStringLiteral("length")).toInt() > 0; }, 10000))
        return {};
    return results.property(0).toVariant();
}

QStringList chipLabels(QQuickItem *root, const QString &prefix, int count)
{
    // A chip that is not shown adds an empty string, so the list has count entries and each label
    // keeps its chip's index. A missing chip then shows up as a gap in the comparison, not as a
    // shift.
    QStringList labels;
    for (int i = 0; i < count; ++i) {
        QQuickItem *chip = shownNamed(root, prefix + QString::number(i));
        labels.append(chip ? chip->property("label").toString() : QString());
    }
    return labels;
}

int selectedChip(QQuickItem *root, const QString &prefix, int count)
{
    // Gives the index of the single selected chip, -1 for none and -2 for more than one. With
    // chips 1 and 4 selected the value goes from -1 to 1 to -2, and further selected chips leave
    // it at -2.
    int selected = -1;
    for (int i = 0; i < count; ++i) {
        QQuickItem *chip = shownNamed(root, prefix + QString::number(i));
        if (chip && chip->property("selected").toBool())
            selected = selected == -1 ? i : -2;
    }
    return selected;
}

// The expected labels in chip order, so the position is the chip's number: 话题 is chip 0 and 公告 is
// chip 2, the two whose selection the test below follows.
const QStringList kDestinations = {
    QStringLiteral("话题"), QStringLiteral("资源汇总"), QStringLiteral("公告"), QStringLiteral("官方活动"),
    QStringLiteral("开发讨论"), QStringLiteral("技术支持"), QStringLiteral("赛事讨论"),
    QStringLiteral("产品反馈&愿望清单"), QStringLiteral("所有类别")};

TEST(MobileCommunityPortal, TheForumRunsUnderItsChipsInOneBrowserThatKeepsToTheForum)
{
    for (const auto platform : {OrvexTargetPlatform::IOS, OrvexTargetPlatform::Android}) {
        SCOPED_TRACE(lookName(platform));
        // Built anew for each look, so request counts and external opens start from zero. Declared
        // before the app, so the sites are destroyed after it.
        MobilePortalSites sites;
        SignInApp app(PhoneMode{platform});
        ASSERT_NE(openHome(app), nullptr);
        EXPECT_EQ(sites.requestCount(QStringLiteral("/")), 0) << "the browser waits for the tab's first visit";
        app.click(app.waitFor(tabName(platform, 2)));
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-community")), nullptr);
        QQuickItem *root = app.root.get();
        // Waiting for the last of the nine chips first keeps the label comparison from reading a
        // row that is still being built.
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-community-chip-8")), nullptr);
        EXPECT_EQ(chipLabels(root, QStringLiteral("mobile-community-chip-"), 9), kDestinations);
        // This pointer is compared with later lookups. If it stays equal, the view went on using
        // one engine page and did not build another.
        QQuickItem *page = portalEnginePage(app, QStringLiteral("mobile-community-browser"));
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(waitForPortalTitle(page, QStringLiteral("forum")));
        EXPECT_EQ(selectedChip(root, QStringLiteral("mobile-community-chip-"), 9), -1) << "the forum home selects none";

        // Restyled for the phone: the forum's sidebar is hidden, by one style element. The
        // restyle runs once the load has finished, which a busy engine may report first.
        EXPECT_TRUE(spinUntil([&] {
            return run(app, page, QStringLiteral("getComputedStyle(document.querySelector('.sidebar-wrapper')).display"))
                   == QStringLiteral("none");
        }, 5000));
        // The restyle has also rewritten this link's target. The link is clicked near the end of
        // the test, where it has to load in this same view.
        EXPECT_EQ(run(app, page, QStringLiteral("document.getElementById('blank').target")), QStringLiteral("_self"));

        // Browsing inside the page to "/latest" selects 话题.
        run(app, page, QStringLiteral("document.getElementById('latest').click()"));
        ASSERT_TRUE(waitForPortalTitle(page, QStringLiteral("latest")));
        // The selection is waited for separately, since the page's title can change before the
        // chips have followed its address.
        EXPECT_TRUE(spinUntil([&] { return selectedChip(root, QStringLiteral("mobile-community-chip-"), 9) == 0; }));

        // A chip loads into the same browser.
        app.click(app.waitFor(QStringLiteral("mobile-community-chip-2")));
        ASSERT_TRUE(waitForPortalTitle(page, QStringLiteral("section")));
        // Only the path is compared, because the port of the loopback site is not a fixed number.
        EXPECT_EQ(page->property("url").toUrl().path(), QStringLiteral("/c/announcements/12"));
        EXPECT_EQ(portalEnginePage(app, QStringLiteral("mobile-community-browser")), page);
        EXPECT_TRUE(spinUntil([&] { return selectedChip(root, QStringLiteral("mobile-community-chip-"), 9) == 2; }));
        // Three loads, and the script run twice more on this page: still one style element.
        const QString script = shownNamed(root, QStringLiteral("mobile-community"))->property("forumScript").toString();
        run(app, page, script);
        run(app, page, script);
        // Selecting by id with querySelectorAll counts repeated elements too, where getElementById
        // would return just the first. The script came from the view's own property, so this
        // checks that the very text the view runs can be repeated on a page.
        EXPECT_EQ(run(app, page, QStringLiteral("document.querySelectorAll('#orvexdeck-mobile-forum-content-style').length")).toInt(), 1);

        // Another tab and back: the same browser on the same page, nothing loaded again.
        const int sectionLoads = sites.requestCount(QStringLiteral("/c/announcements/12"));
        // The load count was taken just before leaving the tab, so a reload on return would make
        // the later count larger.
        app.click(app.waitFor(tabName(platform, 0)));
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-explore")), nullptr);
        settle();
        app.click(app.waitFor(tabName(platform, 2)));
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-community")), nullptr);
        settle();
        EXPECT_EQ(portalEnginePage(app, QStringLiteral("mobile-community-browser")), page);
        EXPECT_EQ(sites.requestCount(QStringLiteral("/c/announcements/12")), sectionLoads);
        EXPECT_EQ(selectedChip(root, QStringLiteral("mobile-community-chip-"), 9), 2);

        // A page on another host opens in the system browser and the view stays; the
        // sign-in site opens inside.
        run(app, page, QStringLiteral("document.getElementById('foreign').click()"));
        // The click is handed over asynchronously, so the test waits until the sites have recorded
        // the address instead of checking at once.
        ASSERT_TRUE(spinUntil([&] { return sites.externalOpens.size() == 1; }));
        // The address uses the sites' own port, so it is the host name that makes the page
        // foreign. value(0) yields an empty string on an empty list, where indexing would be out
        // of range.
        EXPECT_EQ(sites.externalOpens.value(0), QStringLiteral("https://localhost:%1/elsewhere.html").arg(sites.port()));
        EXPECT_EQ(page->property("url").toUrl().path(), QStringLiteral("/c/announcements/12"));
        run(app, page, QStringLiteral("document.getElementById('login').click()"));
        ASSERT_TRUE(waitForPortalTitle(page, QStringLiteral("login")));
        EXPECT_EQ(page->property("url").toString(), sites.documents(QStringLiteral("/login.html")));
        // The list of external opens keeps growing through the pass, so "nothing more went
        // outside" means the size is still 1, not 0.
        EXPECT_EQ(sites.externalOpens.size(), 1);
        EXPECT_EQ(selectedChip(root, QStringLiteral("mobile-community-chip-"), 9), 2)
            << "the sign-in page leaves the forum's current page alone";
        // A link meant for a new window opens here.
        page->setProperty("url", QUrl(sites.forum(QStringLiteral("/"))));
        // The link clicked next is on the forum's front page, so its title has to be there first.
        // A click sent earlier would run against the sign-in page that is being left.
        ASSERT_TRUE(waitForPortalTitle(page, QStringLiteral("forum")));
        run(app, page, QStringLiteral("document.getElementById('blank').click()"));
        ASSERT_TRUE(waitForPortalTitle(page, QStringLiteral("latest")));
        EXPECT_EQ(sites.externalOpens.size(), 1);
    }
}

// A catalogue loader the test releases: each load waits at the gate, then answers
// with the next outcome.
struct ScriptedCatalogue {
    // Functions rather than finished lists, so that an outcome can throw. Entry n answers load n
    // and the last entry answers every load after it, so there has to be at least one.
    std::vector<std::function<QList<ResourceCatalogCategory>()>> outcomes;
    // Shared ownership lets a waiting load keep its gate alive after release() has put a new one
    // here.
    std::shared_ptr<TestGate> gate = std::make_shared<TestGate>();
    // Counts loads that have begun, not loads that have finished, so a test can see a load start
    // while its answer is still held back.
    int loads = 0;

    // The closure holds a pointer to this struct and is read again after the wait. Both the struct
    // and the stored loader therefore have to stay in place until the last load has ended, which
    // is why the test declares the struct before the app.
    ResourceCatalogLoader loader()
    {
        return [this]() -> QCoro::Task<QList<ResourceCatalogCategory>> {
            // The number is taken before the coroutine suspends, so a load keeps its own outcome
            // even if another load begins while it waits.
            const int load = loads++;
            // A local copy, because release() replaces the member while this load is suspended on
            // the old gate.
            std::shared_ptr<TestGate> waiting = gate;
            co_await waiting->wait();
            // With four outcomes, load 1 uses entry 1 and load 6 uses min(6, 3) = 3. The outcome
            // is called after the gate, inside the coroutine, so its exception reaches whoever
            // awaits the task and is not thrown when the loader is called.
            co_return outcomes.at(std::min<std::size_t>(load, outcomes.size() - 1))();
        };
    }
    void release()
    {
        // Opens the gate that current loads wait at, then puts up a closed one for the next load.
        // In the other order the new gate would be opened and the waiting load would never go on.
        // Call it after a load has begun, since an earlier release does not carry over.
        gate->open();
        gate = std::make_shared<TestGate>();
    }
};

ResourceCatalogProduct product(const QString &title, const QString &detail, const QString &image = {})
{
    // The image defaults to an empty string, which stands for a course without a picture.
    ResourceCatalogProduct p;
    p.title = title;
    p.detailUri = QUrl(detail);
    p.imageUrl = image;
    return p;
}

ResourceCatalogCategory category(const QString &id, const QString &name, QList<ResourceCatalogGroup> groups)
{
    ResourceCatalogCategory c;
    c.id = id;
    c.name = name;
    c.groups = std::move(groups);
    return c;
}

QList<ResourceCatalogCategory> twoCategories()
{
    // Covers three shapes: a group with a course, a group without courses and a category without
    // groups. Neither id is the one selected beforehand, so the view has to fall back to the first
    // category. The course link is not opened by the test that uses this.
    return {category(QStringLiteral("300"), QStringLiteral("新品专区"),
                     {{QStringLiteral("新品"), {product(QStringLiteral("新品课程"), QStringLiteral("https://127.0.0.2:1/n"))}},
                      {QStringLiteral("空分组"), {}}}),
            category(QStringLiteral("186"), QStringLiteral("JETSON专区"), {})};
}

QStringList texts(QQuickItem *root, const QString &name)
{
    // An item that is not shown gives an empty list, so a comparison with expected text fails
    // cleanly instead of reading through a null item.
    QStringList found;
    if (QQuickItem *item = shownNamed(root, name))
        QuickSceneDriver::collectTexts(item, found);
    return found;
}

TEST(MobileResourcePortal, TheCatalogueStatesFromTheFirstVisitOn)
{
    for (const auto platform : {OrvexTargetPlatform::IOS, OrvexTargetPlatform::Android}) {
        SCOPED_TRACE(lookName(platform));
        ScriptedCatalogue catalogue;
        // One entry for each expected load, in order: the first visit, the first retry, the second
        // retry and the refresh. The final check of four loads relies on this script.
        catalogue.outcomes = {
            []() -> QList<ResourceCatalogCategory> { throw ResourceCatalogException(ResourceCatalogException::Kind::Network, QStringLiteral("down")); },
            [] { return QList<ResourceCatalogCategory>{}; },
            [] { return twoCategories(); },
            []() -> QList<ResourceCatalogCategory> { throw ResourceCatalogException(ResourceCatalogException::Kind::Network, QStringLiteral("down")); },
        };
        SignInApp app(PhoneMode{platform});
        MobileHomeController *home = openHome(app);
        ASSERT_NE(home, nullptr);
        ResourcePortalController *resources = home->resourcePortal();
        // Set after the home screen is up but before the tab is visited, so even the first load is
        // answered by the script.
        resources->setLoader(catalogue.loader());
        EXPECT_EQ(catalogue.loads, 0) << "nothing loads before the tab is visited";
        QQuickItem *root = app.root.get();

        // First visit: one load; meanwhile the nine built-in categories, the first selected.
        app.click(app.waitFor(tabName(platform, 3)));
        // The gate is closed, so the loading state lasts until release() and these checks do not
        // race with an answer.
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-resources-spinner")), nullptr);
        EXPECT_EQ(catalogue.loads, 1);
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-resources-chip-8")), nullptr);
        EXPECT_EQ(chipLabels(root, QStringLiteral("mobile-resources-chip-"), 1).value(0), QStringLiteral("全栈ROS专区"));
        EXPECT_EQ(selectedChip(root, QStringLiteral("mobile-resources-chip-"), 9), 0);

        // Failure with nothing loaded; 重新获取 loads again, and an empty catalogue is 暂无可用资料.
        catalogue.release();
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-resources-unavailable")), nullptr);
        EXPECT_EQ(texts(root, QStringLiteral("mobile-resources-unavailable-message")), QStringList{QStringLiteral("资料目录暂时无法获取")});
        app.click(app.waitFor(QStringLiteral("mobile-resources-retry")));
        // Can be checked straight after the click: a QCoro task runs at once up to its first
        // suspension, and the counter goes up before the gate.
        EXPECT_EQ(catalogue.loads, 2);
        catalogue.release();
        // One message item carries both texts, so the wait is for the new wording. Its mere
        // presence would not tell an empty catalogue from the earlier failure.
        ASSERT_TRUE(spinUntil([&] { return texts(root, QStringLiteral("mobile-resources-unavailable-message")) == QStringList{QStringLiteral("暂无可用资料")}; }));

        // A catalogue without the selected id shows its first category; an empty group
        // shows its name; a category without products says so.
        app.click(app.waitFor(QStringLiteral("mobile-resources-retry")));
        catalogue.release();
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-resources-list")), nullptr);
        EXPECT_EQ(texts(root, QStringLiteral("mobile-resources-catalogue-name")), QStringList{QStringLiteral("新品专区")});
        EXPECT_EQ(chipLabels(root, QStringLiteral("mobile-resources-chip-"), 2),
                  (QStringList{QStringLiteral("新品专区"), QStringLiteral("JETSON专区")}));
        EXPECT_EQ(selectedChip(root, QStringLiteral("mobile-resources-chip-"), 2), 0);
        EXPECT_EQ(texts(root, QStringLiteral("mobile-resources-group-1")), QStringList{QStringLiteral("空分组")});
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-resource-card-0-0")), nullptr);
        app.click(app.waitFor(QStringLiteral("mobile-resources-chip-1")));
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-resources-empty")), nullptr);
        EXPECT_EQ(texts(root, QStringLiteral("mobile-resources-empty")), QStringList{QStringLiteral("该专区暂时没有可用课程")});

        // A reload keeps the catalogue under the small indicator, and keeps it when it fails.
        resources->refresh();
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-resources-reloading")), nullptr);
        // The catalogue stays up during a reload, here as the selected category's empty notice.
        // The large spinner is for loading with nothing to show yet.
        EXPECT_NE(shownNamed(root, QStringLiteral("mobile-resources-empty")), nullptr);
        EXPECT_EQ(shownNamed(root, QStringLiteral("mobile-resources-spinner")), nullptr);
        catalogue.release();
        ASSERT_TRUE(spinUntil([&] { return !resources->loading(); }));
        // The controller's flag drops first, and the pause gives the view time to take the
        // indicator away.
        settle();
        EXPECT_EQ(shownNamed(root, QStringLiteral("mobile-resources-reloading")), nullptr);
        // The category tapped before the refresh is still selected, so a failed reload loses
        // neither the catalogue nor the choice.
        EXPECT_EQ(texts(root, QStringLiteral("mobile-resources-catalogue-name")), QStringList{QStringLiteral("JETSON专区")});

        // Visiting again after a load starts none.
        app.click(app.waitFor(tabName(platform, 0)));
        settle();
        app.click(app.waitFor(tabName(platform, 3)));
        settle();
        EXPECT_EQ(catalogue.loads, 4);
    }
}

TEST(MobileResourcePortal, TheGridFitsItsColumnsAndPicturesLoadOnlyOverTheWeb)
{
    // Both column counts follow from the limits checked below, if the margin of 18 holds on both
    // sides. On 390 two columns give (354 - 12) / 2 = 171. On 834 three would give (798 - 24) / 3
    // = 258, over the limit of 250, while four give (798 - 36) / 4 = 190.5.
    for (const QSize size : {QSize(390, 844), QSize(834, 1112)}) {
        LoopbackHttpServer site;
        LoopbackHttpServer::Response png;
        png.body = pngPicture(64, 48, Qt::darkCyan);
        png.contentType = "image/png";
        site.route(QStringLiteral("/good.png"), png);
        ScopedEnvironment environment;
        // Set before the app is created, so its catalogue load goes to this site. The guard is
        // made anew in each pass because the address changes with the server.
        environment.set("ORVEXDECK_COURSE_BASE_URL", site.url(QStringLiteral("/")).toString().toUtf8());
        site.route(QStringLiteral("/course.html"), LoopbackHttpServer::Response{
            200, courseCataloguePage(6, [](int i) {
                // Course 0 has a picture that is served, course 1 one that has no route, course 2
                // one with an ftp address, and courses 3 to 5 have none.
                return i == 0 ? QStringLiteral("/good.png") : i == 1 ? QStringLiteral("/missing.png")
                     : i == 2 ? QStringLiteral("ftp://127.0.0.1/picture.png") : QString();
            }), "text/html; charset=utf-8"});
        PhoneMode phone{OrvexTargetPlatform::Android};
        phone.windowSize = size;
        SignInApp app(phone);
        ASSERT_NE(openHome(app), nullptr);
        app.click(app.waitFor(tabName(OrvexTargetPlatform::Android, 3)));
        // Card 5 is the last of the six, so the grid is complete before its positions are
        // measured.
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-resource-card-0-5")), nullptr);
        QQuickItem *root = app.root.get();
        const int expectedColumns = size.width() == 390 ? 2 : 4;
        QQuickItem *list = shownNamed(root, QStringLiteral("mobile-resources-list"));
        EXPECT_EQ(list->property("columns").toInt(), expectedColumns);
        QQuickItem *first = shownNamed(root, QStringLiteral("mobile-resource-card-0-0"));
        QQuickItem *next = shownNamed(root, QStringLiteral("mobile-resource-card-0-1"));
        EXPECT_EQ(first->height(), 190);
        EXPECT_LE(first->width(), 250);
        EXPECT_EQ(first->x(), 18);
        EXPECT_EQ(next->x() - first->x(), first->width() + 12);
        // The card whose index equals the column count is the first one of the second row: card 2
        // on the narrow window, card 4 on the wide one. Scene coordinates make the two comparable
        // whatever their parents are, and the distance is 190 + 12 = 202.
        EXPECT_EQ(shownNamed(root, QStringLiteral("mobile-resource-card-0-%1").arg(expectedColumns))->mapToScene({0, 0}).y()
                      - first->mapToScene({0, 0}).y(), 190 + 12);

        // The picture shows; a missing one and one of another scheme (not requested) show the book.
        auto book = [&](int i) { return shownNamed(shownNamed(root, QStringLiteral("mobile-resource-card-0-%1").arg(i)), QStringLiteral("mobile-resource-book")); };
        // Pictures load asynchronously, so both results are awaited together: card 0 has dropped
        // its placeholder while card 1 still has one.
        EXPECT_TRUE(spinUntil([&] { return book(0) == nullptr && book(1) != nullptr; }));
        EXPECT_NE(shownNamed(first, QStringLiteral("mobile-resource-picture")), nullptr);
        // Shows that card 1 fell back to the book after a request was made, not because the
        // picture was never asked for. The count is a lower bound, so repeated requests are
        // accepted.
        EXPECT_GE(site.requestCount(QStringLiteral("/missing.png")), 1);
        // Card 2 had the ftp address and card 3 had none. Both must reach the view with an empty
        // picture address, so the unsupported one was dropped before the card saw it.
        for (const int i : {2, 3}) {
            EXPECT_NE(book(i), nullptr);
            QQuickItem *card = shownNamed(root, QStringLiteral("mobile-resource-card-0-%1").arg(i));
            EXPECT_EQ(card->property("product").toMap().value(QStringLiteral("imageUrl")).toString(), QString())
                << "nothing is fetched for a picture of another scheme";
        }
    }
}

TEST(MobileResourcePortal, ACourseOpensInPlaceOfTheCatalogueAndBackReturnsToItsCategory)
{
    MobilePortalSites sites;
    SignInApp app(PhoneMode{OrvexTargetPlatform::IOS});
    MobileHomeController *home = openHome(app);
    ASSERT_NE(home, nullptr);
    QQuickItem *root = app.root.get();
    app.click(app.waitFor(tabName(OrvexTargetPlatform::IOS, 3)));
    // The loopback course site's catalogue: 全栈ROS专区, JETSON专区, 新品专区.
    ASSERT_NE(app.waitFor(QStringLiteral("mobile-resource-card-0-0")), nullptr);
    // Goes to another category and back, so the selection checked at the end was made by taps and
    // is not merely the initial one.
    app.click(app.waitFor(QStringLiteral("mobile-resources-chip-1")));
    settle();
    app.click(app.waitFor(QStringLiteral("mobile-resources-chip-0")));
    settle();
    app.click(app.waitFor(QStringLiteral("mobile-resource-card-0-0")));
    ASSERT_NE(app.waitFor(QStringLiteral("mobile-resource-course")), nullptr);
    // The course takes the place of the category row and does not lie over it, so the row must no
    // longer be shown.
    EXPECT_EQ(shownNamed(root, QStringLiteral("mobile-resources-categories")), nullptr);
    EXPECT_EQ(texts(root, QStringLiteral("mobile-resource-course-title")), QStringList{QStringLiteral("ROS 小车入门")});
    QQuickItem *page = portalEnginePage(app, QStringLiteral("mobile-resource-course-browser"));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitForPortalTitle(page, QStringLiteral("course page")));

    // window.open navigates the page itself, once replaced per page.
    // The page script runs after the load; a busy engine may answer a while later.
    EXPECT_TRUE(spinUntil(
        [&] { return run(app, page, QStringLiteral("window.__orvexDeckEmbeddedWindowOpen === true")) == QVariant(true); },
        30000));
    // Asks for a new window with a relative address. The replaced function has to resolve it
    // against the current page and load it in the same view.
    run(app, page, QStringLiteral("window.open('/course-detail/2.html', '_blank')"));
    ASSERT_TRUE(waitForPortalTitle(page, QStringLiteral("course two")));
    EXPECT_EQ(page->property("url").toString(), sites.forum(QStringLiteral("/course-detail/2.html")));
    EXPECT_TRUE(sites.externalOpens.isEmpty());

    app.click(app.waitFor(QStringLiteral("mobile-resource-course-back")));
    ASSERT_NE(app.waitFor(QStringLiteral("mobile-resources-categories")), nullptr);
    EXPECT_EQ(shownNamed(root, QStringLiteral("mobile-resource-course")), nullptr);
    EXPECT_EQ(selectedChip(root, QStringLiteral("mobile-resources-chip-"), 3), 0);
    // Checks the controller as well as the chip, since the row could highlight index 0 while the
    // controller held another category.
    EXPECT_EQ(home->resourcePortal()->selectedCategory().id, QStringLiteral("116"));
}

TEST(MobileResourcePortal, SignedInBothTabsShowTheirPagesUnderTheAccountButton)
{
    MobilePortalSites sites;
    SignInApp app(PhoneMode{OrvexTargetPlatform::Android});
    app.type(QStringLiteral("mobile-login-account-input"), QStringLiteral("ada"));
    app.type(QStringLiteral("mobile-login-password-input"), QStringLiteral("pa55-word"));
    app.click(app.waitFor(QStringLiteral("mobile-auth-primary")));
    ASSERT_NE(app.waitFor(QStringLiteral("mobile-home")), nullptr);
    // The offline button leads to the same home screen, so reaching it does not prove that the
    // sign-in worked.
    ASSERT_TRUE(app.state->signedIn());
    QQuickItem *root = app.root.get();

    app.click(app.waitFor(tabName(OrvexTargetPlatform::Android, 2)));
    QQuickItem *community = app.waitFor(QStringLiteral("mobile-community"));
    ASSERT_NE(community, nullptr);
    // Searched under the tab's own item and not under the root, so a button that belongs to
    // another screen cannot satisfy the check.
    EXPECT_NE(shownNamed(community, QStringLiteral("mobile-account-button")), nullptr);
    QQuickItem *page = portalEnginePage(app, QStringLiteral("mobile-community-browser"));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(waitForPortalTitle(page, QStringLiteral("forum")));

    app.click(app.waitFor(tabName(OrvexTargetPlatform::Android, 3)));
    QQuickItem *resources = app.waitFor(QStringLiteral("mobile-resources"));
    ASSERT_NE(resources, nullptr);
    EXPECT_NE(shownNamed(resources, QStringLiteral("mobile-account-button")), nullptr);
    ASSERT_NE(app.waitFor(QStringLiteral("mobile-resource-card-1-0")), nullptr);
    EXPECT_EQ(texts(root, QStringLiteral("mobile-resources-catalogue-name")), QStringList{QStringLiteral("全栈ROS专区")});
}

} // namespace
