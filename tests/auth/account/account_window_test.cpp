/*
 * Exercises the account window, from its plain helper functions up to the controller's coroutines.
 * The first tests feed strings, dates and URLs to the identity, edit-rule and address functions.
 * The rest build a WindowRig, where an AuthHttpClient talks to a FakeAccountService, and await the
 * controller's task methods. Results are read from the controller's getters, from signal spies and
 * from what the service recorded. Setting the token to "expired" is how a test provokes a refusal,
 * and clearing the request log beforehand lets it show that a step sent nothing.
 */
#include "auth/account/account_edit_rules.h"
#include "auth/account/account_identity.h"
#include "auth/account/account_window_controller.h"
#include "auth/client/auth_http_client.h"
#include "network/web_address.h"

#include "fake_account_service.h"
#include "support/await_task.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <qcoro/qcorotimer.h>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

TEST(AccountIdentity, InitialsCacheKeysIdsAndDates)
{
    // An initial is one character as the reader sees it, taken after trimming and put in upper
    // case. The emoji row is three code points and five UTF-16 units, so code that took the first
    // QChar or the first code point would fail it.
    const std::vector<std::pair<QString, QString>> initials = {
        {QStringLiteral("  alice "), QStringLiteral("A")},
        {QString(), QStringLiteral("?")},
        {QStringLiteral("   "), QStringLiteral("?")},
        {QStringLiteral("张三"), QStringLiteral("张")},
        // A composed emoji (woman + zero-width joiner + laptop) is one character to the eye.
        {QStringLiteral("\U0001F469\u200D\U0001F4BB dev"), QStringLiteral("\U0001F469\u200D\U0001F4BB")},
        // e + combining acute accent.
        {QStringLiteral("e\u0301clair"), QStringLiteral("E\u0301")},
    };
    for (const auto &[name, initial] : initials)
        EXPECT_EQ(AccountIdentity::initialOf(name), initial) << name.toStdString();

    // The e-mail is the key when there is one; the token takes its place when the e-mail is empty.
    EXPECT_EQ(AccountIdentity::cacheKey(QStringLiteral("ada@orvexdeck.example"), QStringLiteral("tok")),
              QStringLiteral("ada@orvexdeck.example"));
    EXPECT_EQ(AccountIdentity::cacheKey(QString(), QStringLiteral("tok")), QStringLiteral("tok"));

    // Twelve characters pass unchanged, while 24 become the first eight, an ellipsis and the last
    // four. The length at which shortening starts is not pinned here.
    EXPECT_EQ(AccountIdentity::shortId(QStringLiteral("123456789012")), QStringLiteral("123456789012"));
    EXPECT_EQ(AccountIdentity::shortId(QStringLiteral("abcdefghijklmnopqrstuvwx")), QStringLiteral("abcdefgh…uvwx"));
    // The QDateTime is built in local time, so the expected day holds in whatever zone the test
    // runs.
    EXPECT_EQ(AccountIdentity::localDate(QDateTime(QDate(2024, 3, 1), QTime(12, 0))), QStringLiteral("2024-03-01"));
}

TEST(AccountEditRules, BioUsernameAndPasswordChecks)
{
    const QString emoji = QStringLiteral("\U0001F600"); // two UTF-16 units, one code point
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469"); // three code points, one character
    // The new text is trimmed before it is compared, so outer blanks alone are no change.
    EXPECT_EQ(checkBioEdit(QStringLiteral("  same "), QStringLiteral("same")), BioEdit::Unchanged);
    EXPECT_EQ(checkBioEdit(QString(200, u'字'), QString()), BioEdit::Send);
    // The limit of 200 counts code points. Here 199 + 1 is 200 and passes, though it is 201 UTF-16
    // units; in the next check 198 + 3 is 201 and fails, though the reader sees 199 characters.
    EXPECT_EQ(checkBioEdit(QString(199, u'字') + emoji, QString()), BioEdit::Send);
    EXPECT_EQ(checkBioEdit(QString(198, u'字') + family, QString()), BioEdit::TooLong); // 201 code points
    EXPECT_EQ(checkBioEdit(QString(), QStringLiteral("old")), BioEdit::Send); // clearing is a change

    EXPECT_EQ(checkUsernameEdit(QStringLiteral("   "), QStringLiteral("ada")).error, QStringLiteral("请输入用户名。"));
    // The current name with blanks around it is reported as unchanged and not as an error.
    EXPECT_TRUE(checkUsernameEdit(QStringLiteral(" ada "), QStringLiteral("ada")).unchanged);
    const UsernameEdit send = checkUsernameEdit(QStringLiteral("grace"), QStringLiteral("ada"));
    EXPECT_FALSE(send.unchanged);
    EXPECT_FALSE(send.error);

    struct Case {
        QString code, password, confirmation;
        std::optional<QString> error;
    };
    // The rows pin the order of the checks: code, then length, then match. The first row breaks
    // all three rules and must report the code; the second has a good code once trimmed, but seven
    // characters and a mismatch, and must report the length. The third differs in the case of one
    // letter. The last passes because passwords keep their blanks: " spaced " has eight
    // characters, but six if trimmed.
    const std::vector<Case> cases = {
        {QStringLiteral("12345"), QStringLiteral("short"), QStringLiteral("other"), QStringLiteral("请输入 6 位验证码。")},
        {QStringLiteral(" 123456 "), QStringLiteral("7chars!"), QStringLiteral("other"), QStringLiteral("密码至少需要 8 位。")},
        {QStringLiteral("123456"), QStringLiteral("long-enough"), QStringLiteral("long-enougH"), QStringLiteral("两次输入的密码不一致。")},
        {QStringLiteral("123456"), QStringLiteral(" spaced "), QStringLiteral(" spaced "), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(checkPasswordChange(c.code, c.password, c.confirmation), c.error) << c.code.toStdString();
}

TEST(WebAddress, OnlyHttpAndHttpsReachTheBrowser)
{
    const std::vector<std::pair<QString, bool>> cases = {
        {QStringLiteral("https://downloads.orvexdeck.example/OrvexDeck.zip"), true},
        {QStringLiteral("HTTP://downloads.orvexdeck.example/"), true},
        {QStringLiteral("file:///etc/passwd"), false},
        {QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral("smb://server/share"), false},
        {QStringLiteral("https://"), false},
        {QString(), false},
    };
    for (const auto &[text, allowed] : cases)
        EXPECT_EQ(isBrowsableWebAddress(QUrl(text, QUrl::StrictMode)), allowed) << text.toStdString();
}

// A controller connected to a fake service that knows one user, ada, whose token the window
// already holds. The order of the members matters: the client takes its address from the service,
// and destruction in reverse order ends the window before the client it was given, and the client
// before the service.
struct WindowRig {
    FakeAccountService service;
    AuthHttpClient client{service.baseUrl(), orvexApiHttpClient(service.baseUrl()), 20s};
    AccountWindowController window;
    QString token;

    WindowRig()
    {
        FakeAccountService::User ada;
        ada.email = QStringLiteral("ada@orvexdeck.example");
        ada.username = QStringLiteral("ada");
        ada.password = QStringLiteral("pa55-word");
        ada.bio = QStringLiteral("builds robots");
        token = service.addUser(ada);
        window.setBackend(&client);
        window.setProperty("token", token);
        // This differs from ada's own address, so a test can tell the identity handed to the
        // window from the one the service returns.
        window.setProperty("givenEmail", QStringLiteral("given@orvexdeck.example"));
        // With nothing but blanks as the name, the initial is "?" until the user has loaded.
        window.setProperty("givenName", QStringLiteral("  "));
    }
    int requestsTo(const QString &suffix) const
    {
        int count = 0;
        for (const auto &request : service.requests())
            count += request.path.endsWith(suffix) ? 1 : 0;
        return count;
    }
};

TEST(AccountWindow, ShowsTheGivenIdentityUntilTheUserLoads)
{
    WindowRig rig;
    // Before the load the window shows what it was given. No creation date was given, so that
    // stays empty.
    EXPECT_FALSE(rig.window.userLoaded());
    EXPECT_EQ(rig.window.initial(), QStringLiteral("?"));
    EXPECT_EQ(rig.window.shownEmail(), QStringLiteral("given@orvexdeck.example"));
    EXPECT_TRUE(rig.window.createdDate().isEmpty());

    awaitTask(rig.window.loadUserTask());
    ASSERT_TRUE(rig.window.userLoaded());
    // The loaded name replaces the blank one, and the initial follows it.
    EXPECT_EQ(rig.window.shownName(), QStringLiteral("ada"));
    EXPECT_EQ(rig.window.initial(), QStringLiteral("A"));
    EXPECT_EQ(rig.window.bio(), QStringLiteral("builds robots"));
    EXPECT_FALSE(rig.window.createdDate().isEmpty());

    // An expired token loads nothing and changes nothing.
    WindowRig expired;
    // This replaces the valid token set by the constructor before any request goes out.
    expired.window.setProperty("token", QStringLiteral("expired"));
    awaitTask(expired.window.loadUserTask());
    EXPECT_FALSE(expired.window.userLoaded());
}

TEST(AccountWindow, BioAndUsernameDialogs)
{
    WindowRig rig;
    // The user is loaded first because the edits below are compared with the loaded bio and name.
    awaitTask(rig.window.loadUserTask());
    QSignalSpy finished(&rig.window, &AccountWindowController::dialogFinished);
    QSignalSpy renamed(&rig.window, &AccountWindowController::usernameReplaced);

    // Drops the request made by the load, so that an empty log below proves the unchanged bio was
    // not sent.
    rig.service.clearRequests();
    awaitTask(rig.window.saveBioTask(QStringLiteral(" builds robots ")));
    ASSERT_EQ(finished.count(), 1);
    // The argument tells whether something was saved: false for an unchanged bio, true after the
    // real save further down. Taking the entry out also brings the spy's count back to zero for
    // the next check.
    EXPECT_FALSE(finished.takeFirst().at(0).toBool());
    EXPECT_TRUE(rig.service.requests().isEmpty());

    // At 201 characters this is one over the limit and is refused before any request. The count of
    // 1 after the next save also shows that this refusal did not emit dialogFinished.
    awaitTask(rig.window.saveBioTask(QString(201, u'a')));
    EXPECT_EQ(rig.window.dialogError(), QStringLiteral("简介最多 200 字——表情等特殊符号会占用更多字数。"));
    EXPECT_TRUE(rig.service.requests().isEmpty());

    awaitTask(rig.window.saveBioTask(QStringLiteral("  teaches robots  ")));
    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(finished.takeFirst().at(0).toBool());
    EXPECT_EQ(rig.window.bio(), QStringLiteral("teaches robots"));
    // A successful save clears the error left by the attempt before it.
    EXPECT_TRUE(rig.window.dialogError().isEmpty());

    rig.window.beginDialog();
    awaitTask(rig.window.saveUsernameTask(QStringLiteral("   ")));
    EXPECT_EQ(rig.window.dialogError(), QStringLiteral("请输入用户名。"));
    // Both the signal and the shown name carry the trimmed text, and the test does not load the
    // user again. A count of 1 also shows that the blank name before it emitted nothing.
    awaitTask(rig.window.saveUsernameTask(QStringLiteral(" grace ")));
    ASSERT_EQ(renamed.count(), 1);
    EXPECT_EQ(renamed.takeFirst().at(0).toString(), QStringLiteral("grace"));
    EXPECT_EQ(rig.window.shownName(), QStringLiteral("grace"));

    // A service refusal stays in the dialog with its message.
    rig.window.beginDialog();
    rig.window.setProperty("token", QStringLiteral("expired"));
    awaitTask(rig.window.saveUsernameTask(QStringLiteral("hopper")));
    EXPECT_EQ(rig.window.dialogError(), QStringLiteral("登录已过期，请重新登录。"));
    // The saving flag must drop after a refusal as well, or the dialog would look busy for good.
    EXPECT_FALSE(rig.window.dialogSaving());
}

TEST(AccountWindow, PasswordChangeByEmailedCode)
{
    WindowRig rig;
    awaitTask(rig.window.loadUserTask());
    rig.window.beginDialog();
    EXPECT_FALSE(rig.window.codeSent());
    awaitTask(rig.window.sendPasswordCodeTask());
    EXPECT_TRUE(rig.window.codeSent());
    EXPECT_EQ(rig.window.dialogNotice(), QStringLiteral("验证码已发送至 ada@orvexdeck.example。"));

    rig.service.clearRequests();
    // All three values are bad, so the message also confirms that the code is checked first.
    awaitTask(rig.window.changePasswordTask(QStringLiteral("12345"), QStringLiteral("x"), QStringLiteral("y")));
    EXPECT_EQ(rig.window.dialogError(), QStringLiteral("请输入 6 位验证码。"));
    EXPECT_TRUE(rig.service.requests().isEmpty());

    // The service keeps codes by address and purpose. The test takes the one filed under "forget"
    // or, if there is none, under "password_reset", so it holds for either purpose.
    const QString code = rig.service.lastCode(QStringLiteral("ada@orvexdeck.example"), QStringLiteral("forget")).isEmpty()
        ? rig.service.lastCode(QStringLiteral("ada@orvexdeck.example"), QStringLiteral("password_reset"))
        : rig.service.lastCode(QStringLiteral("ada@orvexdeck.example"), QStringLiteral("forget"));
    QSignalSpy finished(&rig.window, &AccountWindowController::dialogFinished);
    // A blank in front of the code, as pasting can leave, must not make the change fail.
    awaitTask(rig.window.changePasswordTask(QStringLiteral(" ") + code, QStringLiteral("new-secret-1"),
                                            QStringLiteral("new-secret-1")));
    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(finished.takeFirst().at(0).toBool());
    // Read from the service's own record, so it proves that the new password arrived and not just
    // that the dialog ended.
    EXPECT_EQ(rig.service.user(QStringLiteral("ada"))->password, QStringLiteral("new-secret-1"));
}

TEST(AccountWindow, AvatarUploadReplacesThePictureOnlyOnSuccess)
{
    WindowRig rig;
    // Neither square nor 256 pixels on a side, so the size check below passes only if the picture
    // was really converted.
    QImage image(300, 200, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    QByteArray source;
    QBuffer buffer(&source);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QSignalSpy replaced(&rig.window, &AccountWindowController::avatarReplaced);

    // A coroutine lambda's captures live in the closure and not in the coroutine's frame. Awaiting
    // within the same statement keeps this temporary closure alive until the upload is over.
    awaitTask(rig.window.changeAvatarTask([source]() -> QCoro::Task<std::optional<QByteArray>> { co_return source; }));
    ASSERT_EQ(replaced.count(), 1);
    EXPECT_EQ(rig.window.avatar(), replaced.first().at(0).toByteArray());
    EXPECT_EQ(QImage::fromData(rig.window.avatar()).size(), QSize(256, 256));
    EXPECT_FALSE(rig.window.avatarUploading());

    const QByteArray kept = rig.window.avatar();
    // The picture is still picked, but the upload is refused: no second signal, the same bytes as
    // before, and the uploading flag is down again.
    rig.window.setProperty("token", QStringLiteral("expired"));
    awaitTask(rig.window.changeAvatarTask([source]() -> QCoro::Task<std::optional<QByteArray>> { co_return source; }));
    EXPECT_EQ(replaced.count(), 1);
    EXPECT_EQ(rig.window.avatar(), kept);
    EXPECT_FALSE(rig.window.avatarUploading());
}

TEST(AccountWindow, UpdateCheckStatusesAndOneCheckAtATime)
{
    WindowRig rig;
    int checks = 0;
    // The checker holds this by reference and reads it after its pause, so set it before starting
    // a check and leave it alone until that check is done.
    AppUpdateCheckResult next;
    rig.window.setUpdateChecker([&](QString) -> QCoro::Task<AppUpdateCheckResult> {
        ++checks;
        // The pause keeps the first check pending while a second is asked for. Without it the
        // first could finish inside its own call, and the one-at-a-time rule would go untested.
        co_await QCoro::sleepFor(20ms);
        co_return next;
    });
    std::vector<QUrl> opened;
    // Records the address, so no browser is started.
    rig.window.setUrlOpener([&](const QUrl &url) { opened.push_back(url); });

    next = AppUpdateCheckResult::upToDate();
    // A QCoro task starts running when it is created, not when it is awaited, so this check is
    // under way before the next call.
    auto first = rig.window.checkForUpdatesTask();
    rig.window.checkForUpdates(); // ignored while the first runs
    awaitTask(std::move(first));
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(rig.window.updateStatus(), QStringLiteral("当前已是最新版本"));
    EXPECT_FALSE(rig.window.hasFoundUpdate());

    AppUpdateInfo update;
    update.version = QStringLiteral("1.2.0");
    update.url = QStringLiteral("https://downloads.orvexdeck.example/OrvexDeck-1.2.0.zip");
    next = AppUpdateCheckResult::available(update);
    awaitTask(rig.window.checkForUpdatesTask());
    EXPECT_EQ(rig.window.updateStatus(), QStringLiteral("发现新版本 1.2.0"));
    ASSERT_TRUE(rig.window.hasFoundUpdate());
    rig.window.openFoundUpdate();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString(), update.url);

    next = AppUpdateCheckResult::failed();
    awaitTask(rig.window.checkForUpdatesTask());
    EXPECT_EQ(rig.window.updateStatus(), QStringLiteral("暂时无法检查更新，请稍后重试"));
    // A failed check also withdraws the update found just before it.
    EXPECT_FALSE(rig.window.hasFoundUpdate());
}

} // namespace
