#include "products/portals/portal_navigation_policy.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

#include <optional>

namespace {

PortalSites testSites()
{
    PortalSites sites;
    sites.courseHome = QUrl(QStringLiteral("https://course.test/course.html"));
    sites.makerSite = QUrl(QStringLiteral("https://www.maker.test"));
    sites.documentsSite = QUrl(QStringLiteral("https://docs.test"));
    sites.loginSite = QUrl(QStringLiteral("https://login.test"));
    sites.forumHome = QUrl(QStringLiteral("https://forum.test/"));
    return sites;
}

PortalNavigationInputs resourceView(const char *initial = "https://course.test/course-detail/7.html")
{
    return {QUrl(QString::fromUtf8(initial)),
            {QStringLiteral("course.test"), QStringLiteral("www.maker.test"), QStringLiteral("docs.test"),
             QStringLiteral("login.test")},
            testSites()};
}

PortalNavigationInputs communityView()
{
    return {QUrl(QStringLiteral("https://forum.test/")), {QStringLiteral("forum.test"), QStringLiteral("login.test")},
            testSites()};
}

std::optional<QUrl> url(const char *text)
{
    if (!text)
        return std::nullopt;
    return QUrl(QString::fromUtf8(text));
}

QUrl loginFor(const char *target)
{
    return resourceDocumentLoginUri(QUrl(QString::fromUtf8(target)), testSites().courseHome);
}

struct PolicyCase {
    const char *name;
    PortalNavigationInputs inputs;
    const char *address;
    bool mainFrame;
    const char *pendingBefore;
    bool allow;
    std::optional<QUrl> load;
    const char *external;
    const char *pendingAfter;
};

constexpr const char *kTarget = "https://docs.test/book/3/page?x=1";
constexpr const char *kAccess = "https://docs.test/access.php?return=https%3A%2F%2Fdocs.test%2Fbook%2F3%2Fpage%3Fx%3D1";

} // namespace

TEST(PortalNavigationPolicyTest, DecidesEveryKindOfRequest)
{
    const PolicyCase cases[] = {
        {"sub-frame to a foreign host", resourceView(), "https://video.elsewhere.test/embed", false, nullptr, true, {}, nullptr, nullptr},
        {"sub-frame with a local scheme", resourceView(), "file:///etc/passwd", false, kTarget, true, {}, nullptr, kTarget},
        {"https page of an allowed host", resourceView(), "https://course.test/course-detail/9.html", true, nullptr, true, {}, nullptr, nullptr},
        {"http page of an allowed host is upgraded, port kept", resourceView(), "http://www.maker.test:8080/a/b?c=1#top", true, nullptr, false,
         url("https://www.maker.test:8080/a/b?c=1#top"), nullptr, nullptr},
        {"https page of a foreign host goes to the system", resourceView(), "https://elsewhere.test/x", true, nullptr, false, {},
         "https://elsewhere.test/x", nullptr},
        {"http page of a foreign host goes to the system unchanged", resourceView(), "http://elsewhere.test/x", true, nullptr, false, {},
         "http://elsewhere.test/x", nullptr},
        {"mail address goes to the system", resourceView(), "mailto:support@maker.test", true, nullptr, false, {},
         "mailto:support@maker.test", nullptr},
        {"telephone number goes to the system", communityView(), "tel:+861012345678", true, nullptr, false, {}, "tel:+861012345678", nullptr},
        {"local file is refused without an open", resourceView(), "file:///etc/passwd", true, nullptr, false, {}, nullptr, nullptr},
        {"network share is refused without an open", resourceView(), "smb://server/share", true, nullptr, false, {}, nullptr, nullptr},
        {"application scheme is refused without an open", communityView(), "orvexdeck-tool://run?cmd=rm", true, nullptr, false, {}, nullptr, nullptr},
        {"script address is refused without an open", resourceView(), "javascript:alert(1)", true, nullptr, false, {}, nullptr, nullptr},
        {"unparsable address is refused", resourceView(), "http://[::1", true, kTarget, false, {}, nullptr, kTarget},
        {"empty address is refused", resourceView(), "  ", true, nullptr, false, {}, nullptr, nullptr},
        {"access page naming a third host keeps nothing", resourceView(),
         "https://docs.test/access.php?return=https%3A%2F%2Fevil.test%2Fsteal", true, kTarget, true, {}, nullptr, nullptr},
        {"access page with a non-web return keeps nothing", resourceView(),
         "https://docs.test/access.php?return=javascript%3Aalert(1)", true, nullptr, true, {}, nullptr, nullptr},
        {"access page with a valid return keeps it", resourceView(), kAccess, true, nullptr, true, {}, nullptr, kTarget},
        {"access page returning to the course site keeps it", resourceView(),
         "https://docs.test/access.php?return=http%3A%2F%2Fcourse.test%2Fcourse-detail%2F1.html", true, nullptr, true, {}, nullptr,
         "http://course.test/course-detail/1.html"},
        {"course home with a target goes to sign-in", resourceView(), "https://course.test/course.html", true, kTarget, false,
         loginFor(kTarget), nullptr, nullptr},
        {"course home on the maker host with a target goes to sign-in", resourceView(), "https://www.maker.test/course.html", true, kTarget,
         false, loginFor(kTarget), nullptr, nullptr},
        {"course home over http with a target goes to sign-in", resourceView(), "http://course.test/course.html?from=docs", true, kTarget,
         false, loginFor(kTarget), nullptr, nullptr},
        {"course home without a target is ordinary", resourceView(), "https://course.test/course.html", true, nullptr, true, {}, nullptr, nullptr},
        {"another documents page drops the target", resourceView(), "https://docs.test/book/4", true, kTarget, true, {}, nullptr, nullptr},
        {"a course-site page keeps the target", resourceView(), "https://course.test/course-detail/2.html", true, kTarget, true, {}, nullptr,
         kTarget},
        {"a mail link keeps the target", resourceView(), "mailto:docs@docs.test", true, kTarget, false, {},
         "mailto:docs@docs.test", kTarget},
        {"documents initial address is the target", resourceView("https://docs.test/book/9"), "https://course.test/course.html", true, nullptr,
         false, loginFor("https://docs.test/book/9"), nullptr, nullptr},
        {"community: course-site link goes to the system", communityView(), "https://course.test/course-detail/7.html", true, nullptr, false, {},
         "https://course.test/course-detail/7.html", nullptr},
        {"community: sign-in page shows inside", communityView(), "https://login.test/login?next=forum", true, nullptr, true, {}, nullptr, nullptr},
        {"community: http forum page is upgraded", communityView(), "http://forum.test/t/hello/12", true, nullptr, false,
         url("https://forum.test/t/hello/12"), nullptr, nullptr},
    };
    for (const PolicyCase &c : cases) {
        SCOPED_TRACE(c.name);
        const PortalNavigationDecision decision =
            decidePortalNavigation({QString::fromUtf8(c.address), c.mainFrame}, c.inputs, url(c.pendingBefore));
        EXPECT_EQ(decision.allow, c.allow);
        EXPECT_EQ(decision.loadInView, c.load);
        EXPECT_EQ(decision.openExternally, url(c.external));
        EXPECT_EQ(decision.pendingTarget, url(c.pendingAfter));
    }
}

TEST(PortalNavigationPolicyTest, SignInReturnHappensOnceAfterTheAccessPage)
{
    const PortalNavigationInputs inputs = resourceView();
    std::optional<QUrl> pending;
    auto step = [&](const char *address) {
        const PortalNavigationDecision decision = decidePortalNavigation({QString::fromUtf8(address), true}, inputs, pending);
        pending = decision.pendingTarget;
        return decision;
    };
    EXPECT_TRUE(step(kAccess).allow);
    const PortalNavigationDecision toLogin = step("https://course.test/course.html");
    ASSERT_TRUE(toLogin.loadInView);
    EXPECT_FALSE(toLogin.allow);
    // The sign-in address carries the whole target, query included, as one parameter.
    EXPECT_EQ(toLogin.loadInView->path(), QStringLiteral("/login.html"));
    EXPECT_EQ(toLogin.loadInView->host(), QStringLiteral("course.test"));
    EXPECT_EQ(QUrlQuery(*toLogin.loadInView).queryItems(QUrl::FullyDecoded).size(), 1);
    EXPECT_EQ(QUrlQuery(*toLogin.loadInView).queryItemValue(QStringLiteral("ref"), QUrl::FullyDecoded), QString::fromUtf8(kTarget));
    EXPECT_TRUE(step(toLogin.loadInView->toString().toUtf8().constData()).allow);
    // Used once: the next visit to the course home is an ordinary page.
    EXPECT_TRUE(step("https://course.test/course.html").allow);
}

TEST(PortalNavigationPolicyTest, SignInReferenceKeepsReservedCharactersOfTheTarget)
{
    const QUrl target(QStringLiteral("https://docs.test/a b/page?x=1&y=%26#part"));
    const QUrl login = resourceDocumentLoginUri(target, QUrl(QStringLiteral("http://127.0.0.1:8123/course.html?old=1")));
    EXPECT_EQ(login.port(), 8123);
    EXPECT_EQ(QUrlQuery(login).queryItems().size(), 1);
    EXPECT_EQ(QUrl(QUrlQuery(login).queryItemValue(QStringLiteral("ref"), QUrl::FullyDecoded)), target);
}
