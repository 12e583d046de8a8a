// The phone's account page in a real window over the loopback account service: the
// offline face, what it fetches and shows at opening, the two looks' rename rules, the
// avatar change, copying the e-mail, leaving, and results that arrive after it closed.
#include "auth/account/account_edit_rules.h"
#include "auth/account/account_window_controller.h"
#include "ui/controls/orvex_toast_tone.h"

#include "mobile_account_scene.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using mobile_account_scene::AccountRig;
using mobile_account_scene::adaRecord;

// Runs four rigs, two looks by two tokens, and checks the shown texts, the absence of any request,
// and that leaving still reaches the home's sign-out callback.
TEST(MobileAccount, OfflineThePageSaysSoAndLeadsBackToSignIn)
{
    for (const bool isIOS : {false, true}) {
        // No token, and a token of spaces, are both offline.
        for (const QString token : {QString(), QStringLiteral("   ")}) {
            // The checks below run in four combinations on the same lines; the trace tells them
            // apart, and its quotes make the token of spaces visible.
            SCOPED_TRACE(std::string(isIOS ? "iOS" : "Android") + " token '" + token.toStdString() + "'");
            AccountRig rig(isIOS);
            ASSERT_TRUE(rig.open(token, {}));
            rig.scene.settle();
            // `contains` on this list compares whole texts, so the single character checked below
            // has to stand by itself and is not found inside the longer offline title.
            const QStringList texts = rig.texts();
            EXPECT_TRUE(texts.contains(QStringLiteral("离线模式")));
            EXPECT_TRUE(texts.contains(QStringLiteral("当前未登录")));
            EXPECT_TRUE(texts.contains(QStringLiteral("离")));
            EXPECT_TRUE(texts.contains(QStringLiteral("返回登录")));
            // The rows and the button of a signed-in account must be missing, not just empty.
            EXPECT_FALSE(texts.contains(QStringLiteral("账号信息")));
            EXPECT_FALSE(texts.contains(QStringLiteral("注册时间")));
            EXPECT_FALSE(texts.contains(QStringLiteral("退出登录")));
            EXPECT_EQ(rig.scene.shown(QStringLiteral("mobile-account-change-avatar")), nullptr);
            // Covers all paths: a page without a usable token must not even try to fetch the user
            // or the picture.
            EXPECT_TRUE(rig.service.requests().isEmpty());

            rig.scene.tap(QStringLiteral("mobile-account-leave"));
            ASSERT_TRUE(rig.scene.waitGone(QStringLiteral("mobile-account-screen")));
            // Leaving works offline too and calls the home exactly once, which is how the user
            // gets back to the sign-in.
            EXPECT_EQ(rig.signOuts(), 1);
        }
    }
}

// Uses two rigs: one whose service stays silent, to see the page on the given data alone, and one
// that answers, to see the fetched data take over.
TEST(MobileAccount, OpeningFetchesTheUserAndThePictureSideBySideAndReportsTheUser)
{
    AccountRig rig(true);
    // With no answers at all, a page that waited for the user before asking for the picture would
    // never send its second request, and the wait below would fail.
    rig.service.setNeverAnswer(true);
    QVariantMap given = adaRecord();
    // Differs from the name the service holds, so the shown text tells whether it came from the
    // caller or from the fetch.
    given.insert(QStringLiteral("username"), QStringLiteral("ada-as-known"));
    ASSERT_TRUE(rig.open(rig.adaToken, given));
    // Both requests are out before either is answered.
    ASSERT_TRUE(spinUntil([&] {
        return rig.requestsTo(QStringLiteral("/api/auth/me")) == 1 && rig.requestsTo(QStringLiteral("/api/auth/avatar")) == 1;
    }));
    EXPECT_TRUE(rig.texts().contains(QStringLiteral("ada-as-known")));
    // The record's time is 08:30 UTC on 1 March 2024; the page shows just the date.
    EXPECT_TRUE(rig.texts().contains(QStringLiteral("2024-03-01")));
    EXPECT_TRUE(rig.texts().contains(QStringLiteral("退出登录")));
    rig.root()->setProperty("userUpdates", QVariantList());

    AccountRig answered(false);
    ASSERT_TRUE(answered.open(answered.adaToken, given));
    // Comparing the whole list also checks that the home is told once, with the service's name
    // rather than the given one.
    ASSERT_TRUE(spinUntil([&] { return answered.userUpdates() == QStringList{QStringLiteral("ada")}; }));
    ASSERT_TRUE(answered.scene.waitShown(QStringLiteral("mobile-account-avatar")));
    QObject *account = answered.account();
    // The bytes reach the account object first and the avatar item draws them later, so the two
    // are waited for separately.
    ASSERT_TRUE(spinUntil([&] { return !account->property("avatar").toByteArray().isEmpty(); }));
    EXPECT_TRUE(spinUntil([&] {
        return answered.scene.shown(QStringLiteral("mobile-account-avatar"))->property("showsPicture").toBool();
    }));
    EXPECT_TRUE(answered.texts().contains(QStringLiteral("ada")));
    // The fetched name has to replace the given one everywhere on the page, not stand beside it.
    EXPECT_FALSE(answered.texts().contains(QStringLiteral("ada-as-known")));
}

// The token is not the one the service gave ada, so the fetch fails. The page must go on with the
// record it was given, and an empty name there becomes a question mark.
TEST(MobileAccount, AnEmptyNameShowsAQuestionMarkAndAFailedFetchKeepsTheGivenUser)
{
    AccountRig rig(false);
    QVariantMap nameless = adaRecord();
    nameless.insert(QStringLiteral("username"), QString());
    ASSERT_TRUE(rig.open(QStringLiteral("rejected-token"), nameless));
    ASSERT_TRUE(spinUntil([&] { return rig.requestsTo(QStringLiteral("/api/auth/me")) == 1; }));
    // The wait above ends when the request arrives, not when its answer has been handled. Checks
    // that nothing happened need this extra time to mean something.
    rig.scene.settle(600);
    EXPECT_TRUE(rig.texts().contains(QStringLiteral("?")));
    EXPECT_TRUE(rig.texts().contains(QStringLiteral("ada@orvexdeck.example")));
    // A failed fetch at opening is silent: no update for the home and no message for the user.
    EXPECT_TRUE(rig.userUpdates().isEmpty());
    EXPECT_TRUE(rig.toasts.isEmpty());
}

// Checks the rule function by itself first, then the Android dialog that refuses by it, then the
// iOS prompt, which accepts a single character and drops blank text.
TEST(MobileAccount, RenameRulesOfTheTwoLooks)
{
    // The Android dialog's rule, counted in UTF-16 units after trimming.
    struct Case {
        QString typed;
        // No value means the name is accepted.
        std::optional<QString> error;
    };
    const QString refusal = QStringLiteral("用户名需为 2-32 位字符。");
    // The limits are 2 and 32 after trimming. The padded name is 36 units as typed and 32 trimmed,
    // so it passes, while three spaces trim to nothing and are refused. The emoji is a surrogate
    // pair, 2 units, and just reaches the minimum.
    const std::vector<Case> cases = {
        {QString(32, u'a'), std::nullopt},
        {QString(33, u'a'), refusal},
        {QStringLiteral("b"), refusal},
        {QStringLiteral("  ") + QString(32, u'z') + QStringLiteral("  "), std::nullopt},
        {QStringLiteral("   "), refusal},
        {QString(16, QChar(0xD83D)) + QString(), std::nullopt}, // 16 units
        {QStringLiteral("\U0001F600"), std::nullopt},          // one emoji: 2 units
    };
    for (const Case &c : cases)
        EXPECT_EQ(checkMobileUsername(c.typed), c.error) << c.typed.toStdString();

    // Android: the dialog refuses 1 character and 33, passes 32, and sends it trimmed.
    AccountRig android(false);
    ASSERT_TRUE(android.open(android.adaToken, adaRecord()));
    // The fetch at opening reports the user once. Waiting for that first entry makes the second
    // one, further down, the rename's.
    ASSERT_TRUE(spinUntil([&] { return android.userUpdates().size() == 1; }));
    android.scene.tap(QStringLiteral("mobile-account-username"));
    ASSERT_TRUE(android.scene.waitShown(QStringLiteral("mobile-account-username-field-input")));
    QQuickItem *input = android.scene.shown(QStringLiteral("mobile-account-username-field-input"));
    // Key events go to the focused item, so typing before the field has focus would be lost.
    ASSERT_TRUE(spinUntil([&] { return input->hasActiveFocus(); }));
    // Selects the present name, so that the next text replaces it instead of being added to it.
    QTest::keyClick(&android.scene.window(), Qt::Key_A, Qt::ControlModifier);
    android.scene.typeText(QStringLiteral("b"));
    android.scene.tap(QStringLiteral("mobile-account-username-save"));
    ASSERT_TRUE(android.scene.waitShown(QStringLiteral("mobile-account-username-error")));
    EXPECT_EQ(android.scene.shown(QStringLiteral("mobile-account-username-error"))->property("text"), refusal);
    // Nothing is selected this time: the 32 characters join the "b" left in the field and make 33,
    // one too many.
    android.scene.typeText(QString(32, u'c'));
    android.scene.tap(QStringLiteral("mobile-account-username-save"));
    android.scene.settle(200);
    // A refusal leaves the dialog open with the text in it, and no request has gone out after two
    // taps on save.
    EXPECT_TRUE(android.scene.shown(QStringLiteral("mobile-username-dialog")));
    EXPECT_EQ(android.requestsTo(QStringLiteral("/api/auth/username")), 0);
    QTest::keyClick(&android.scene.window(), Qt::Key_A, Qt::ControlModifier);
    const QString longest = QString(32, u'k');
    // 34 units as typed, 32 after trimming: accepted only because the rule and the request both
    // use the trimmed text.
    android.scene.typeText(QStringLiteral(" ") + longest + QStringLiteral(" "));
    android.scene.tap(QStringLiteral("mobile-account-username-save"));
    ASSERT_TRUE(spinUntil([&] { return android.userUpdates().size() == 2; }));
    const auto renames = android.service.requestsTo(QStringLiteral("/api/auth/username"));
    // Three taps on save, one request: the two refused texts never reached the service.
    ASSERT_EQ(renames.size(), 1);
    EXPECT_EQ(QString::fromStdString(renames[0].json().value("username", std::string())), longest);
    // The header and the row show the new name at once, and the home has it.
    EXPECT_EQ(android.userUpdates().last(), longest);
    EXPECT_GE(android.texts().count(longest), 2);
    EXPECT_TRUE(android.sawToast(QStringLiteral("用户名已更新")));

    // iOS: the prompt sends one character; a cancel and blank text send nothing.
    AccountRig ios(true);
    ASSERT_TRUE(ios.open(ios.adaToken, adaRecord()));
    ASSERT_TRUE(spinUntil([&] { return ios.userUpdates().size() == 1; }));
    ios.scene.tap(QStringLiteral("mobile-account-username"));
    ASSERT_TRUE(ios.scene.waitShown(QStringLiteral("mobile-text-prompt-field")));
    ios.scene.tap(QStringLiteral("mobile-text-prompt-cancel"));
    ASSERT_TRUE(ios.scene.waitGone(QStringLiteral("mobile-text-prompt")));
    ios.scene.tap(QStringLiteral("mobile-account-username"));
    ASSERT_TRUE(ios.scene.waitShown(QStringLiteral("mobile-text-prompt-field")));
    QQuickItem *field = ios.scene.shown(QStringLiteral("mobile-text-prompt-field"));
    ASSERT_TRUE(spinUntil([&] { return field->hasActiveFocus(); }));
    QTest::keyClick(&ios.scene.window(), Qt::Key_A, Qt::ControlModifier);
    // Blank text closes the prompt like a cancel does, where the Android dialog would stay open
    // and show its error.
    ios.scene.typeText(QStringLiteral("  "));
    ios.scene.tap(QStringLiteral("mobile-text-prompt-confirm"));
    ASSERT_TRUE(ios.scene.waitGone(QStringLiteral("mobile-text-prompt")));
    ios.scene.settle(200);
    EXPECT_EQ(ios.requestsTo(QStringLiteral("/api/auth/username")), 0);

    ios.scene.tap(QStringLiteral("mobile-account-username"));
    ASSERT_TRUE(ios.scene.waitShown(QStringLiteral("mobile-text-prompt-field")));
    // Looked up afresh, because the earlier pointer belongs to a prompt that has been closed.
    field = ios.scene.shown(QStringLiteral("mobile-text-prompt-field"));
    ASSERT_TRUE(spinUntil([&] { return field->hasActiveFocus(); }));
    QTest::keyClick(&ios.scene.window(), Qt::Key_A, Qt::ControlModifier);
    // One character after trimming, which the Android rule refuses and this prompt sends.
    ios.scene.typeText(QStringLiteral(" q "));
    ios.scene.tap(QStringLiteral("mobile-text-prompt-confirm"));
    ASSERT_TRUE(spinUntil([&] { return ios.userUpdates().size() == 2; }));
    EXPECT_EQ(ios.userUpdates().last(), QStringLiteral("q"));
}

// Goes through a cancelled choice, a successful upload and a refused one, then the e-mail row. The
// toast list grows along the way, so the order of the steps matters to the counts.
TEST(MobileAccount, ChangingThePictureCopyingTheEmailAndTheirMessages)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("me.png"));
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Neither square nor 256 wide, so the size checked after the upload can only come from the
    // page's own scaling.
    file.write(pngPicture(300, 200, Qt::magenta));
    // Closing flushes the data; the page opens the file by itself and has to find it complete.
    file.close();

    AccountRig rig(false);
    ASSERT_TRUE(rig.open(rig.adaToken, adaRecord()));
    // The fetch at opening and the upload share this path, and the counter does not tell them
    // apart. One request is therefore the starting count, and the cancelled choice must leave it
    // at one.
    ASSERT_TRUE(spinUntil([&] { return rig.requestsTo(QStringLiteral("/api/auth/avatar")) == 1; }));
    rig.scene.settle();

    // A cancelled choice: nothing sent, nothing said.
    rig.root()->setProperty("avatarFile", QString());
    rig.scene.tap(QStringLiteral("mobile-account-change-avatar"));
    rig.scene.settle(300);
    EXPECT_EQ(rig.requestsTo(QStringLiteral("/api/auth/avatar")), 1);
    EXPECT_TRUE(rig.toasts.isEmpty());

    // With a non-empty string the scene's `pickAvatar` hands it to the page as the chosen file;
    // the empty one above was handed over as null.
    rig.root()->setProperty("avatarFile", QUrl::fromLocalFile(picture).toString());
    rig.scene.tap(QStringLiteral("mobile-account-change-avatar"));
    ASSERT_TRUE(spinUntil([&] { return rig.sawToast(QStringLiteral("头像已更新")); }));
    // The 300 × 200 file arrives at the service as a 256 × 256 picture.
    EXPECT_EQ(QImage::fromData(rig.service.user(QStringLiteral("ada"))->avatar).size(), QSize(256, 256));
    // The page ends up holding the very bytes the service stored, not the file as it was chosen.
    EXPECT_EQ(rig.account()->property("avatar").toByteArray(), rig.service.user(QStringLiteral("ada"))->avatar);

    // A refusal is said with the service's message.
    rig.service.script("POST", QStringLiteral("/api/auth/avatar"), 413,
                       R"({"error":"too_large","message":"头像太大了。"})");
    rig.scene.tap(QStringLiteral("mobile-account-change-avatar"));
    // The success message was the first toast, so the refusal makes two.
    ASSERT_TRUE(spinUntil([&] { return rig.toasts.size() == 2; }));
    EXPECT_EQ(rig.toasts.last().tone, int(OrvexToastTone::Error));
    EXPECT_EQ(rig.toasts.last().message, QStringLiteral("头像太大了。"));

    // Emptied first, so that the address found below must come from the tap.
    QGuiApplication::clipboard()->clear();
    rig.scene.tap(QStringLiteral("mobile-account-email"));
    ASSERT_TRUE(spinUntil([&] { return rig.sawToast(QStringLiteral("邮箱已复制")); }));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("ada@orvexdeck.example"));
}

// Two openings on one rig: the first for the order of closing and signing out, the second for
// answers held back until the page is gone. The counts carry over from the first to the second.
TEST(MobileAccount, SigningOutClosesThePageFirstAndLateResultsChangeNothing)
{
    AccountRig rig(true);
    ASSERT_TRUE(rig.open(rig.adaToken, adaRecord()));
    // Lets the fetch at opening finish. This single update is the count that must still stand at
    // the end.
    ASSERT_TRUE(spinUntil([&] { return rig.userUpdates().size() == 1; }));
    QObject *navigator = rig.root()->property("navigator").value<QObject *>();
    // The page is off the navigator before the sign-out runs.
    int depthAtSignOut = -1;
    rig.scene.tap(QStringLiteral("mobile-account-leave"));
    // The depth is read on the first pass that sees the sign-out, and the negative start value
    // keeps later passes from overwriting it. A depth of 1 means only the home is left.
    ASSERT_TRUE(spinUntil([&] {
        if (rig.signOuts() == 1 && depthAtSignOut < 0)
            depthAtSignOut = navigator->property("depth").toInt();
        return rig.signOuts() == 1;
    }));
    EXPECT_EQ(depthAtSignOut, 1);
    ASSERT_TRUE(rig.scene.waitGone(QStringLiteral("mobile-account-screen")));

    // The page goes while its fetches and a rename are out: their answers reach no one.
    rig.held.holding = true;
    ASSERT_TRUE(rig.open(rig.adaToken, adaRecord()));
    rig.scene.tap(QStringLiteral("mobile-account-username"));
    ASSERT_TRUE(rig.scene.waitShown(QStringLiteral("mobile-text-prompt-field")));
    rig.scene.typeText(QStringLiteral("x"));
    rig.scene.tap(QStringLiteral("mobile-text-prompt-confirm"));
    ASSERT_TRUE(spinUntil([&] { return rig.requestsTo(QStringLiteral("/api/auth/username")) == 1; }));
    // One avatar request from the first opening and one from this one.
    ASSERT_TRUE(spinUntil([&] { return rig.requestsTo(QStringLiteral("/api/auth/avatar")) == 2; }));
    QMetaObject::invokeMethod(rig.root(), "back");
    ASSERT_TRUE(rig.scene.waitGone(QStringLiteral("mobile-account-screen")));
    // The held calls wait for the same timer, so one release lets them go on together, now with no
    // page to return to.
    rig.held.release();
    rig.scene.settle(300);
    // Neither the second fetch nor the rename, which the service did receive, has been reported to
    // the home.
    EXPECT_EQ(rig.userUpdates().size(), 1);
    EXPECT_TRUE(rig.toasts.isEmpty());
}

} // namespace
