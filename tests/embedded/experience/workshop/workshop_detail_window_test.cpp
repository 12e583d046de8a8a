// The firmware detail window: its facts, pills and byline, and the comments it loads,
// sends and deletes itself.
#include "embedded/experience/workshop/workshop_firmware_detail_controller.h"

#include "embedded/experience/workshop/workshop_screens_test_support.h"

namespace {

// Tests list their firmwares and sign in first, then call open(), which returns a window whose
// comment load has already ended, in success or failure.
class WorkshopDetailWindow : public WorkshopScreensTest {
protected:
    // The window over a firmware the panel has listed.
    std::unique_ptr<WorkshopFirmwareDetailController> open(const QString &id)
    {
        auto window = std::make_unique<WorkshopFirmwareDetailController>();
        // The panel goes in before the id, because the window shows a firmware that the panel
        // holds.
        window->setPanel(&panel);
        window->setFirmwareId(id);
        spinUntil([&] { return !window->commentsLoading(); });
        return window;
    }
};

} // namespace

TEST_F(WorkshopDetailWindow, ShowsFactsPillsAndTheByline)
{
    // Of the three product ids, "gone" has no product behind it, which tests how the byline names
    // an unknown one.
    Json pending = record(QStringLiteral("pending"), QStringLiteral("esp32"), {QStringLiteral("devkit"), QStringLiteral("gone"), QStringLiteral("otherkit")});
    pending["status"] = "pending";
    pending["size"] = 2048;
    pending["downloads"] = 7;
    // Published by "ada", the name signIn() uses, so this is the one firmware here that the user
    // owns.
    addFirmware(pending, QByteArray("x"), QStringLiteral("ada"));
    Json legacy = record(QStringLiteral("legacy"));
    legacy["status"] = "removed";
    addFirmware(legacy, QByteArray("x"), QStringLiteral("bob"));
    Json odd = record(QStringLiteral("odd"), QStringLiteral("rp2040"));
    odd["status"] = "frozen";
    addFirmware(odd, QByteArray("x"), QStringLiteral("bob"));
    // The chip fits but the product list names only another board, which separates a product
    // mismatch from the chip mismatch of "odd".
    addFirmware(record(QStringLiteral("foreign"), QStringLiteral("esp32"), {QStringLiteral("otherkit")}),
                                QByteArray("x"), QStringLiteral("bob"));
    signIn();

    const auto mine = open(QStringLiteral("pending"));
    // Known products appear by title, while the unknown "gone" falls back to its raw id instead of
    // being left out.
    EXPECT_EQ(mine->byline(), QStringLiteral("@ada · devkit board、gone、otherkit board"));
    EXPECT_EQ(mine->statusText(), QStringLiteral("待审核"));
    EXPECT_EQ(mine->statusTone(), 1);
    EXPECT_TRUE(mine->flashable());
    EXPECT_TRUE(mine->owner());
    EXPECT_FALSE(mine->noProducts());
    EXPECT_EQ(mine->downloadsText(), QStringLiteral("7 次"));
    // 2048 bytes divided by 1024 gives 2 KB.
    EXPECT_EQ(mine->sizeText(), QStringLiteral("2 KB"));
    // Goes through the same formatter as the window, so the check does not depend on the creation
    // time.
    EXPECT_EQ(mine->dateText(), formatWorkshopDate(panel.firmwareById(QStringLiteral("pending"))->createdAt));
    EXPECT_EQ(mine->description(), QStringLiteral("社区用户发布的固件"));

    const auto legacyWindow = open(QStringLiteral("legacy"));
    EXPECT_EQ(legacyWindow->statusText(), QStringLiteral("已下架"));
    // An empty product list counts as compatible, so the firmware can be flashed, and the byline
    // ends after the author.
    EXPECT_TRUE(legacyWindow->noProducts());
    EXPECT_TRUE(legacyWindow->flashable()) << "legacy compatible";
    EXPECT_FALSE(legacyWindow->owner());
    EXPECT_EQ(legacyWindow->byline(), QStringLiteral("@bob"));

    const auto oddWindow = open(QStringLiteral("odd"));
    EXPECT_EQ(oddWindow->chipLabel(), QStringLiteral("RP2040"));
    EXPECT_EQ(oddWindow->compatibilityText(), QStringLiteral("芯片不兼容"));
    // A status the window has no text for is shown as it came, with tone 2.
    EXPECT_EQ(oddWindow->statusText(), QStringLiteral("frozen"));
    EXPECT_EQ(oddWindow->statusTone(), 2);

    EXPECT_EQ(open(QStringLiteral("foreign"))->compatibilityText(), QStringLiteral("未适配当前产品"));

    // Changes the panel under a window that is already open: ownership has to follow the current
    // user name, not the one at opening.
    panel.setUsername(QString());
    EXPECT_FALSE(mine->owner()) << "without a signed-in user name nobody owns it";
}

TEST_F(WorkshopDetailWindow, PicturesFollowImagesThenCover)
{
    Json both = record(QStringLiteral("both"));
    both["cover"] = Json{{"id", "c"}};
    // Listed in reverse on purpose: the result must follow sortOrder, giving i1 then i2. The cover
    // "c" is left out, since it is used only when there are no images.
    both["images"] = Json::array({Json{{"id", "i2"}, {"sortOrder", 2}}, Json{{"id", "i1"}, {"sortOrder", 1}}});
    addFirmware(both, QByteArray("x"), QStringLiteral("bob"));
    Json coverOnly = record(QStringLiteral("cover"));
    coverOnly["cover"] = Json{{"id", "c"}};
    addFirmware(coverOnly, QByteArray("x"), QStringLiteral("bob"));
    signIn();
    EXPECT_EQ(open(QStringLiteral("both"))->mediaIds(), QStringList({QStringLiteral("i1"), QStringLiteral("i2")}));
    EXPECT_EQ(open(QStringLiteral("cover"))->mediaIds(), QStringList{QStringLiteral("c")});
    const auto window = open(QStringLiteral("both"));
    // Clearing the token must empty the pictures of a window that is already open.
    panel.setToken(QString());
    EXPECT_TRUE(window->mediaIds().isEmpty()) << "signed out: no strip";
}

TEST_F(WorkshopDetailWindow, CommentsLoadSendAndDeleteOncePerTap)
{
    const QString id = addFirmware(record(QStringLiteral("a")), QByteArray("x"), QStringLiteral("bob"));
    signIn();
    const auto window = open(id);
    EXPECT_EQ(window->commentsTitle(), QStringLiteral("评论 0"));
    EXPECT_TRUE(window->comments().isEmpty());

    awaitTask(window->sendCommentNow(QStringLiteral("   ")));
    // The one request is the load made by open(), so the blank text added none.
    EXPECT_TRUE(service.requestsTo(QStringLiteral("/api/workshop/firmwares/a/comments")).size() == 1) << "spaces are not sent";
    bool cleared = false;
    QObject::connect(window.get(), &WorkshopFirmwareDetailController::commentSent, [&] { cleared = true; });
    // The text is trimmed before sending; the stored body has no outer spaces.
    awaitTask(window->sendCommentNow(QStringLiteral("  不错 ")));
    EXPECT_TRUE(cleared);
    ASSERT_EQ(window->comments().size(), 1);
    const QVariantMap comment = window->comments().at(0).toMap();
    EXPECT_EQ(comment.value(QStringLiteral("body")).toString(), QStringLiteral("不错"));
    EXPECT_TRUE(comment.value(QStringLiteral("mine")).toBool());
    EXPECT_EQ(window->commentsTitle(), QStringLiteral("评论 1"));

    // Two taps on delete: one request.
    const QString commentId = comment.value(QStringLiteral("id")).toString();
    const QString deletePath = QStringLiteral("/api/workshop/comments/") + commentId;
    // Not awaited yet: a QCoro task runs at once up to its first suspension, so this delete is
    // under way when the second call arrives. The second must then return without a request of its
    // own.
    auto first = window->deleteCommentNow(commentId);
    awaitTask(window->deleteCommentNow(commentId));
    // QCoro tasks can only be moved, so the kept one is handed over with std::move.
    awaitTask(std::move(first));
    EXPECT_EQ(service.requestsTo(deletePath).size(), 1);
    EXPECT_TRUE(window->comments().isEmpty());

    service.script("POST", QStringLiteral("/api/workshop/firmwares/a/comments"), 500, R"({"message":"评论发布失败，请稍后重试。"})");
    cleared = false;
    awaitTask(window->sendCommentNow(QStringLiteral("再来")));
    // commentSent is the cue to clear the input, so it must stay silent when the post fails. The
    // server's message goes to a toast, and sending() drops so another try is possible.
    EXPECT_FALSE(cleared) << "the text stays";
    EXPECT_FALSE(window->sending());
    EXPECT_EQ(toasts, QStringList{QStringLiteral("评论发布失败，请稍后重试。")});

    service.script("GET", QStringLiteral("/api/workshop/firmwares/a/comments"), 500, "{}");
    const auto failed = open(id);
    // A failed load shows a fixed text inside the window, and the title falls back to a count of
    // 0.
    EXPECT_EQ(failed->commentsError(), QStringLiteral("评论暂时加载不出来，稍后再试。"));
    EXPECT_EQ(failed->commentsTitle(), QStringLiteral("评论 0"));
}

TEST(WorkshopDetailWindowLayout, CommentColumnsAndTheDownloadPercentage)
{
    // The limit is inclusive: exactly 440 gives two columns, and anything below gives one.
    EXPECT_EQ(WorkshopFirmwareDetailController::commentColumns(440), 2);
    EXPECT_EQ(WorkshopFirmwareDetailController::commentColumns(439.5), 1);
    // Rounds to the nearest whole percent with halves going up: 49.9 becomes 50, 0.4 becomes 0 and
    // 0.5 becomes 1.
    EXPECT_EQ(workshopPercent(0.499), 50);
    EXPECT_EQ(workshopPercent(0.004), 0);
    EXPECT_EQ(workshopPercent(0.005), 1);
}
