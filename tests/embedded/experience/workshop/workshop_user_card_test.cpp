// The author card: the account age wording, the works and figures from the gallery's
// list, and what it shows when the service knows no public profile.
#include "embedded/experience/workshop/workshop_user_card_controller.h"

#include "embedded/experience/workshop/workshop_screens_test_support.h"


namespace {

class WorkshopUserCard : public WorkshopScreensTest {
protected:
    // Builds a card the way the screen does, panel first and user second, and returns it once its
    // profile load is over. The caller owns the card and must drop it before the panel.
    std::unique_ptr<WorkshopUserCardController> open(const QString &username)
    {
        auto card = std::make_unique<WorkshopUserCardController>();
        card->setPanel(&panel);
        card->setUsername(username);
        // Without this the load might not have started, `loading()` would still be false, and the
        // wait below would end at once.
        QCoreApplication::processEvents(); // the profile load starts once both inputs are set
        spinUntil([&] { return !card->loading(); });
        return card;
    }
};

} // namespace

// Only completed periods count, and a zero part is left out. 16 June 2025 is one day short of a
// year and gives 11 months; 20 May to 15 June is 11 + 15 = 26 days. The last case is one hour old.
TEST(WorkshopUserCardAge, ShortYearsMonthsAndDays)
{
    const QDateTime now(QDate(2026, 6, 15), QTime(10, 0), Qt::UTC);
    struct Case {
        QDate created;
        QString text;
    };
    for (const Case &c : {Case{QDate(2024, 3, 1), QStringLiteral("2 年 3 个月")}, Case{QDate(2025, 6, 15), QStringLiteral("1 年")},
                          Case{QDate(2025, 6, 16), QStringLiteral("11 个月")}, Case{QDate(2026, 5, 15), QStringLiteral("1 个月")},
                          Case{QDate(2026, 5, 20), QStringLiteral("26 天")}, Case{QDate(2026, 6, 15), QStringLiteral("不到 1 天")}})
        EXPECT_EQ(WorkshopUserCardController::accountAgeText(QDateTime(c.created, QTime(9, 0), Qt::UTC), now), c.text)
            << c.created.toString(Qt::ISODate).toStdString();
}

TEST_F(WorkshopUserCard, CountsApprovedWorksNewestFirstAndLikesFollowThePanel)
{
    // Added out of order, and the pending one is the newest, so it would lead the list if it were
    // counted.
    for (const auto &[id, age, status, likes] : std::vector<std::tuple<const char *, int, const char *, int>>{
             {"old", 9, "approved", 0}, {"new", 1, "approved", 0}, {"waiting", 0, "pending", 0}}) {
        Json entry = record(QString::fromLatin1(id), QStringLiteral("esp32"), {}, age);
        entry["status"] = status;
        addFirmware(entry, QByteArray("x"), QStringLiteral("bob"));
    }
    // Signing in comes after the firmwares are added, so the first load already contains them.
    signIn();
    const auto card = open(QStringLiteral("bob"));
    EXPECT_EQ(card->workCount(), 2);
    ASSERT_EQ(card->works().size(), 2);
    EXPECT_EQ(card->works().at(0).toMap().value(QStringLiteral("id")).toString(), QStringLiteral("new"));
    EXPECT_EQ(card->handle(), QStringLiteral("@bob"));
    EXPECT_EQ(card->initial(), QStringLiteral("B"));
    EXPECT_TRUE(card->hasProfile());
    EXPECT_EQ(card->ageText().isEmpty(), false);

    // The total rises before the service has answered. The request and the mark on the work itself
    // follow, so both are waited for; "old" is second because the newest comes first.
    card->like(QStringLiteral("old"));
    EXPECT_EQ(card->likesTotal(), 1) << "at once";
    ASSERT_TRUE(spinUntil([&] { return service.requestsTo(QStringLiteral("/api/workshop/firmwares/old/like")).size() == 1; }));
    ASSERT_TRUE(spinUntil([&] { return card->works().at(1).toMap().value(QStringLiteral("liked")).toBool(); }));

    const auto mine = open(QStringLiteral("ada"));
    EXPECT_EQ(mine->handle(), QStringLiteral("@ada · 这是你"));
    EXPECT_EQ(mine->workCount(), 0);
    EXPECT_EQ(open(QString())->initial(), QStringLiteral("?"));
}

TEST_F(WorkshopUserCard, WithoutPublicProfilesShowsLess)
{
    // Scripted before any card opens, so both cards meet a service without profiles.
    service.script("GET", QStringLiteral("/api/auth/profile"), 404, R"({"error":"not_found","message":"接口不存在。"})");
    signIn();
    const auto other = open(QStringLiteral("bob"));
    EXPECT_FALSE(other->hasProfile());
    EXPECT_FALSE(other->showsAge());
    EXPECT_TRUE(other->avatar().isEmpty());

    EXPECT_TRUE(service.requestsTo(QStringLiteral("/api/auth/avatar")).isEmpty()) << "another author's card keeps the initial";

    // For the signed-in user there is another source for the picture, so exactly one avatar
    // request is expected, and it comes from this card.
    const auto mine = open(QStringLiteral("ada"));
    EXPECT_FALSE(mine->showsAge());
    EXPECT_EQ(service.requestsTo(QStringLiteral("/api/auth/avatar")).size(), 1) << "the user's own card asks for the own picture";
}
