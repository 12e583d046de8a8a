// The phone's password page in a real window, reached from the account page's "密码" row
// over the loopback account service: its checks and what it sends, the code button's
// countdown on a test clock, failures on the error line, and a change that closes it with
// the new password for the account page to keep.
#include "auth/account/account_edit_rules.h"
#include "mobile/account/mobile_code_countdown.h"
#include "ui/controls/orvex_toast_tone.h"

#include "mobile_account_scene.h"

#include <gtest/gtest.h>

namespace {

using mobile_account_scene::AccountRig;
using mobile_account_scene::adaRecord;

// Countdowns tick only when the test says so.
struct ManualCountdownClock {
    // A countdown can be deleted with its page while it is still listed here. The guarded pointer
    // then turns null and tick() passes over it.
    QList<QPointer<MobileCodeCountdown>> made;
    ManualCountdownClock()
    {
        // The callback keeps this object's address, so the object must stay where it was built
        // until the destructor removes the callback.
        MobileCodeCountdown::setClock([this](MobileCodeCountdown *countdown) { made.append(countdown); });
    }
    ~ManualCountdownClock() { MobileCodeCountdown::setClock({}); }
    // One round stands for one second. Whether a countdown runs is asked again in every round,
    // because it can reach its end partway through a longer tick.
    void tick(int seconds = 1)
    {
        for (int i = 0; i < seconds; ++i)
            for (const QPointer<MobileCodeCountdown> &countdown : made)
                if (countdown && countdown->running())
                    countdown->tick();
    }
};

// The clock is a member, so it is installed before the constructor's body opens the password page,
// and that page's countdown lands in its list. Being declared after the rig, it is also destroyed
// before it.
struct PasswordPage {
    AccountRig rig;
    ManualCountdownClock clock;

    explicit PasswordPage(bool isIOS) : rig(isIOS)
    {
        EXPECT_TRUE(rig.open(rig.adaToken, adaRecord()));
        open();
    }
    // Also used to come back to the page after leaving it. Each of up to three attempts waits
    // three seconds for the page, and the final wait lets the slide end so that later taps hit
    // their targets.
    void open()
    {
        // A tap while the account page still slides in can miss the row: tap until the
        // password page comes (it is pushed once: the row is under it then).
        bool shown = false;
        for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
            if (rig.scene.shown(QStringLiteral("mobile-account-password")))
                rig.scene.tap(QStringLiteral("mobile-account-password"));
            shown = spinUntil([&] { return rig.scene.shown(QStringLiteral("mobile-password-content")) != nullptr; }, 3000);
        }
        EXPECT_TRUE(shown);
        rig.waitSettled();
    }
    // The visible label is part of the input's object name. The old text is selected and deleted
    // first, so a second fill on the same page does not append to the first. A missing input ends
    // only this helper, and the calling test goes on.
    void type(const QString &label, const QString &text)
    {
        QQuickItem *input = rig.scene.shown(QStringLiteral("mobile-account-") + label + QStringLiteral("-field-input"));
        ASSERT_NE(input, nullptr) << label.toStdString();
        input->forceActiveFocus();
        QTest::keyClick(&rig.scene.window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&rig.scene.window(), Qt::Key_Backspace);
        rig.scene.typeText(text);
    }
    void fill(const QString &code, const QString &password, const QString &again)
    {
        type(QStringLiteral("6 位验证码"), code);
        type(QStringLiteral("新密码"), password);
        type(QStringLiteral("再次输入新密码"), again);
    }
    // Empty both when the line is not shown and when it has no text, so tests wait for a given
    // sentence or for any text.
    QString error() const
    {
        QQuickItem *line = rig.scene.shown(QStringLiteral("mobile-account-password-error"));
        return line ? line->property("text").toString() : QString();
    }
    QString codeButton() const
    {
        QQuickItem *button = rig.scene.shown(QStringLiteral("mobile-account-send-code"));
        return button ? button->property("label").toString() : QString();
    }
    bool codeButtonEnabled() const { return rig.scene.isEnabled(QStringLiteral("mobile-account-send-code")); }
    QString code() const { return rig.service.lastCode(QStringLiteral("ada@orvexdeck.example"), QStringLiteral("forget")); }
    // A reset can go to either path, so both are counted and zero means that neither was called.
    int resets() const { return rig.requestsTo(QStringLiteral("/api/auth/password-reset")) + rig.requestsTo(QStringLiteral("/api/sso/password-reset")); }
};

TEST(MobilePassword, ChecksComeInTheirOrderWithThePhonesWordsAndUtf16Lengths)
{
    struct Case {
        QString code, password, again;
        std::optional<QString> error;
    };
    const QString codeError = QStringLiteral("请输入 6 位邮箱验证码。");
    // The first failing check decides: the first row breaks all three rules and reports just the
    // code. The code is trimmed and then needs six units of any kind, so "abcdef" passes.
    // Passwords are not trimmed, so one trailing space in the repeat makes them differ.
    const std::vector<Case> cases = {
        {QStringLiteral("12345"), QStringLiteral("x"), QStringLiteral("y"), codeError},
        {QStringLiteral("1234567"), QStringLiteral("long-enough"), QStringLiteral("long-enough"), codeError},
        {QStringLiteral("  123456  "), QStringLiteral("7chars!"), QStringLiteral("7chars!"), QStringLiteral("密码至少需要 8 位。")},
        {QStringLiteral("123456"), QStringLiteral("8chars!!"), QStringLiteral("8chars!! "), QStringLiteral("两次输入的密码不一致。")},
        {QStringLiteral("abcdef"), QStringLiteral("8chars!!"), QStringLiteral("8chars!!"), std::nullopt},
        // Three emoji are six UTF-16 units; four emoji are eight.
        {QStringLiteral("\U0001F600\U0001F600\U0001F600"), QStringLiteral("\U0001F511\U0001F511\U0001F511\U0001F511"),
         QStringLiteral("\U0001F511\U0001F511\U0001F511\U0001F511"), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(checkMobilePasswordChange(c.code, c.password, c.again), c.error) << c.code.toStdString();

    // The first, third and fourth rows again, now through the real fields. One page is used
    // throughout, so each wait names the new sentence, as the previous one may still be on the
    // line.
    PasswordPage page(false);
    page.fill(QStringLiteral("12345"), QStringLiteral("x"), QStringLiteral("y"));
    page.rig.scene.tap(QStringLiteral("mobile-account-save-password"));
    ASSERT_TRUE(spinUntil([&] { return page.error() == codeError; }));
    page.fill(QStringLiteral("123456"), QStringLiteral("7chars!"), QStringLiteral("7chars!"));
    page.rig.scene.tap(QStringLiteral("mobile-account-save-password"));
    ASSERT_TRUE(spinUntil([&] { return page.error() == QStringLiteral("密码至少需要 8 位。"); }));
    page.fill(QStringLiteral("123456"), QStringLiteral("8chars!!"), QStringLiteral("8chars!! "));
    page.rig.scene.tap(QStringLiteral("mobile-account-save-password"));
    ASSERT_TRUE(spinUntil([&] { return page.error() == QStringLiteral("两次输入的密码不一致。"); }));
    // Every attempt was stopped on the phone, before a request was sent.
    EXPECT_EQ(page.resets(), 0);
}

TEST(MobilePassword, TheCodeButtonCountsDownSixtySecondsAfterASentCode)
{
    PasswordPage page(true);
    EXPECT_EQ(page.codeButton(), QStringLiteral("获取验证码"));
    page.rig.scene.tap(QStringLiteral("mobile-account-send-code"));
    // The count begins once the code has been sent, so its first face is waited for and not read
    // right after the tap.
    ASSERT_TRUE(spinUntil([&] { return page.codeButton() == QStringLiteral("60s"); }));
    EXPECT_TRUE(page.rig.sawToast(QStringLiteral("验证码已发送到 ada@orvexdeck.example")));
    EXPECT_FALSE(page.codeButtonEnabled());
    // 60 minus 59 leaves 1, and the button must still be disabled then. The next tick is the
    // sixtieth and gives back both the label and the tap.
    page.clock.tick(59);
    EXPECT_EQ(page.codeButton(), QStringLiteral("1s"));
    EXPECT_FALSE(page.codeButtonEnabled());
    page.clock.tick();
    EXPECT_EQ(page.codeButton(), QStringLiteral("获取验证码"));
    EXPECT_TRUE(page.codeButtonEnabled());

    // Leaving mid-count and coming back starts at the button's first face.
    page.rig.scene.tap(QStringLiteral("mobile-account-send-code"));
    ASSERT_TRUE(spinUntil([&] { return page.codeButton() == QStringLiteral("60s"); }));
    page.clock.tick(10);
    QMetaObject::invokeMethod(page.rig.root(), "back");
    // The old page has to be gone before reopening, or open() could take the page sliding out for
    // the new one.
    ASSERT_TRUE(page.rig.scene.waitGone(QStringLiteral("mobile-password-content")));
    page.open();
    EXPECT_EQ(page.codeButton(), QStringLiteral("获取验证码"));
    EXPECT_TRUE(page.codeButtonEnabled());
    // Going back without saving hands the account page no password.
    EXPECT_TRUE(page.rig.passwords().isEmpty());
}

TEST(MobilePassword, AFailedCodeRequestStartsNoCountdown)
{
    PasswordPage page(false);
    // The code request can go to either path, so both are made to fail.
    page.rig.service.script("POST", QStringLiteral("/api/sso/verification-code"), 429,
                            R"({"error":"too_many","message":"请求过于频繁，请稍后再试。"})");
    page.rig.service.script("POST", QStringLiteral("/api/auth/verification-code"), 429,
                            R"({"error":"too_many","message":"请求过于频繁，请稍后再试。"})");
    page.rig.scene.tap(QStringLiteral("mobile-account-send-code"));
    // The error line shows that the refusal has arrived. Reading the button earlier would prove
    // nothing, since its label is the same before the request.
    ASSERT_TRUE(spinUntil([&] { return !page.error().isEmpty(); }));
    EXPECT_EQ(page.codeButton(), QStringLiteral("获取验证码"));
    EXPECT_TRUE(page.codeButtonEnabled());
}

TEST(MobilePassword, ASuccessClosesWithThePasswordWhichTheAccountPageKeeps)
{
    PasswordPage page(false);
    page.rig.scene.tap(QStringLiteral("mobile-account-send-code"));
    // The code is read from the service, so the test must wait until the request has got there and
    // a code exists.
    ASSERT_TRUE(spinUntil([&] { return !page.code().isEmpty(); }));
    // The spaces around the code must be dropped before it is sent, or the service would not
    // recognise its own code.
    page.fill(QStringLiteral("  ") + page.code() + QStringLiteral("  "), QStringLiteral("new-secret-1"),
              QStringLiteral("new-secret-1"));
    page.rig.scene.tap(QStringLiteral("mobile-account-save-password"));
    // The list must hold exactly this one entry, so the page hands its password over once.
    ASSERT_TRUE(spinUntil([&] { return page.rig.passwords() == QStringList{QStringLiteral("new-secret-1")}; }));
    ASSERT_TRUE(page.rig.scene.waitGone(QStringLiteral("mobile-password-content")));
    EXPECT_TRUE(page.rig.sawToast(QStringLiteral("密码已修改")));
    // The service's own record has changed too, so the success is more than a message on the
    // phone.
    EXPECT_EQ(page.rig.service.user(QStringLiteral("ada"))->password, QStringLiteral("new-secret-1"));
    // The new password is in no message.
    for (const auto &toast : page.rig.toasts)
        EXPECT_FALSE(toast.message.contains(QStringLiteral("new-secret-1")));
}

} // namespace
