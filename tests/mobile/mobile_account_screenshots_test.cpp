// Pictures of the phone's account pages and dialogs in both looks, light and dark: the
// signed-in and offline account page, the password page while the code button counts
// down, the iOS look's sheet, alert and prompt, the Android look's bottom sheet, and the
// system's file chooser the avatar button opens. Each must show a drawn screen. Written to
// build/screenshots/mobile-account-*.png.
#include "mobile/account/mobile_code_countdown.h"
#include "mobile/dialogs/mobile_dialogs.h"
#include "ui/platform/orvex_platform_settings.h"

#include "mobile_account_scene.h"
#include "support/screenshot_support.h"

#include <QQmlComponent>
#include <gtest/gtest.h>

namespace {

using mobile_account_scene::AccountRig;
using mobile_account_scene::adaRecord;

// Saves one picture of the rig's window under `name`, once motion has had time to end. Both checks
// are EXPECT, so a failing picture does not keep the later ones from being taken.
void shoot(AccountRig &rig, const QString &name)
{
    QTest::qWait(700); // page motion, dialogs and the blur settle
    const QImage picture = rig.scene.window().grabWindow();
    // A blank or half-drawn window has only a few colours and fails here. The picture is still
    // saved afterwards, so it can be looked at.
    EXPECT_GE(distinctColours(picture, 7), 12) << name.toStdString();
    EXPECT_TRUE(picture.save(screenshotPath(QStringLiteral("mobile-account-") + name)));
}

// Closes the one dialog a step has opened. Only the top route is asked to close, so this fits a
// single open route; the rig's destructor is the one that works through a stack.
void closeTop()
{
    if (OrvexModalRoute *route = OrvexModalHost::instance()->topRoute())
        route->close();
    // A closing route stays counted until its exit has played. Without the wait the next dialog
    // would open over the one that is leaving.
    spinUntil([] { return OrvexModalHost::instance()->count() == 0; });
}

// Content for the Android bottom sheet: five rows of 52, so 260 high. The text colour comes from
// the theme, so one component serves both the light and the dark picture.
const char *const kChooserContent = R"(
import QtQuick
import OrvexDeck
Column {
    spacing: 0
    Repeater {
        model: ["Brevian 机械臂", "Dovrel 人形机器人", "Halvek 小车", "ESP32 开发板", "micro:bit"]
        Text {
            required property string modelData
            width: parent ? parent.width : 0
            height: 52
            leftPadding: 24
            verticalAlignment: Text.AlignVCenter
            text: modelData
            font.pixelSize: 16
            color: MobileTheme.material.scheme.onSurface
        }
    }
}
)";

// Android gives four pictures per brightness and iOS six, so the loops write 2 × 4 + 2 × 6 = 20,
// and the file chooser at the end adds one.
TEST(MobileAccountScreenshots, BothLooksLightAndDarkPagesAndDialogs)
{
    // The countdown's clock does nothing here, so the button stays at its first value however long
    // a picture takes.
    MobileCodeCountdown::setClock([](MobileCodeCountdown *) {});
    for (const bool isIOS : {false, true}) {
        for (const bool dark : {false, true}) {
            // Set before the rigs of this pass are built, so their pages are created in the right
            // brightness.
            OrvexPlatformSettings::instance()->setSystemDark(dark);
            const QString prefix = QString::fromLatin1(isIOS ? "ios" : "android")
                + (dark ? QStringLiteral("-dark-") : QStringLiteral("-light-"));
            {
                // This rig ends with its block. Its destructor empties the modal and toast
                // overlays, which are shared by the process, and the next rig's scene then sets
                // its own.
                AccountRig offline(isIOS);
                ASSERT_TRUE(offline.open(QString(), {}));
                shoot(offline, prefix + QStringLiteral("offline"));
            }
            AccountRig rig(isIOS);
            ASSERT_TRUE(rig.open(rig.adaToken, adaRecord()));
            // The page is shown before its avatar has arrived; without this wait the picture could
            // miss it.
            ASSERT_TRUE(spinUntil([&] { return !rig.account()->property("avatar").toByteArray().isEmpty(); }));
            shoot(rig, prefix + QStringLiteral("signed-in"));

            rig.scene.tap(QStringLiteral("mobile-account-password"));
            ASSERT_TRUE(rig.scene.waitShown(QStringLiteral("mobile-password-content")));
            rig.waitSettled();
            rig.scene.tap(QStringLiteral("mobile-account-send-code"));
            // Looked up again on each pass, since the button may not be shown yet while the code
            // request is being answered.
            QQuickItem *button = nullptr;
            ASSERT_TRUE(spinUntil([&] {
                button = rig.scene.shown(QStringLiteral("mobile-account-send-code"));
                return button && button->property("label").toString() == QStringLiteral("60s");
            }));
            shoot(rig, prefix + QStringLiteral("password-countdown"));
            // The dialogs below belong to the account page, so the password page has to be gone
            // first.
            QMetaObject::invokeMethod(rig.root(), "back");
            ASSERT_TRUE(rig.scene.waitGone(QStringLiteral("mobile-password-content")));
            rig.waitSettled();

            QQuickItem *page = rig.scene.shown(QStringLiteral("mobile-account-screen"));
            ASSERT_NE(page, nullptr);
            if (isIOS) {
                // The alert further down uses the destructive third entry again as its only
                // action.
                const QVariantList actions{
                    QVariantMap{{QStringLiteral("label"), QStringLiteral("拍照")}, {QStringLiteral("value"), 0}},
                    QVariantMap{{QStringLiteral("label"), QStringLiteral("从相册选择")}, {QStringLiteral("value"), 1}},
                    QVariantMap{{QStringLiteral("label"), QStringLiteral("移除头像")}, {QStringLiteral("value"), 2},
                                {QStringLiteral("destructive"), true}}};
                MobileDialogs::instance()->showActionSheet(page, QStringLiteral("更换头像"), actions,
                                                           QStringLiteral("选择一张图片作为头像"));
                ASSERT_TRUE(rig.scene.waitShown(QStringLiteral("mobile-action-sheet")));
                shoot(rig, prefix + QStringLiteral("sheet"));
                closeTop();
                MobileDialogs::instance()->showAlert(page, QStringLiteral("断开连接"), QStringLiteral("断开后需要重新登录设备。"),
                                                     QStringLiteral("取消"), {actions[2]});
                ASSERT_TRUE(rig.scene.waitShown(QStringLiteral("mobile-alert")));
                shoot(rig, prefix + QStringLiteral("alert"));
                closeTop();
                // Unlike the sheet and the alert, the prompt is opened through the page, by
                // tapping the name row.
                rig.scene.tap(QStringLiteral("mobile-account-username"));
                ASSERT_TRUE(rig.scene.waitShown(QStringLiteral("mobile-text-prompt")));
                shoot(rig, prefix + QStringLiteral("prompt"));
                closeTop();
            } else {
                // The sheet gets a pointer to this local component, so closeTop() has to see the
                // sheet gone before the block ends.
                QQmlComponent content(qmlEngine(page));
                // The source is the string itself; the URL only gives it a base address and a name
                // for error messages.
                content.setData(kChooserContent, QUrl(QStringLiteral("qrc:/tests/ChooserContent.qml")));
                ASSERT_TRUE(content.isReady()) << content.errorString().toStdString();
                MobileDialogs::instance()->showModalSheet(page, &content, {{QStringLiteral("chooser"), true}});
                ASSERT_TRUE(rig.scene.waitShown(QStringLiteral("mobile-modal-sheet-panel")));
                shoot(rig, prefix + QStringLiteral("bottom-sheet"));
                closeTop();
            }
        }
    }
    // Brightness and clock belong to the process, not to a rig, so both are put back for what runs
    // next.
    OrvexPlatformSettings::instance()->setSystemDark(false);
    MobileCodeCountdown::setClock({});

    // The avatar button with the system's own chooser: it opens (its in-app form needs
    // the folder model module at run time).
    AccountRig rig(false);
    // Has to come before open(): openAccount reads the flag once, while it builds the page's
    // properties, and passes a null `pickAvatar` when it is set.
    rig.root()->setProperty("systemPicker", true);
    ASSERT_TRUE(rig.open(rig.adaToken, adaRecord()));
    rig.scene.tap(QStringLiteral("mobile-account-change-avatar"));
    QObject *picker = rig.root()->findChild<QObject *>(QStringLiteral("mobile-account-avatar-picker"));
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(spinUntil([&] { return picker->property("visible").toBool(); }));
    // `visible` only says that the chooser was opened. With the wait in shoot() its contents get
    // 2.2 s to be drawn.
    QTest::qWait(1500);
    shoot(rig, QStringLiteral("android-light-file-chooser"));
    // Dismisses the chooser without a choice, so it is not left open when the rig is torn down.
    QMetaObject::invokeMethod(picker, "reject");
}

} // namespace
