// The device folder picker on the phone's modal sheet: where it starts, up and into
// folders, the canonical path of a link, a failed listing after a good one, a selection
// rule, closing while it reads, its heights; and choosing the project root with it.
#include "mobile/code/mobile_code_rig.h"

#include "mobile/code/mobile_code_directory_picker.h"
#include "mobile/code/mobile_code_rules.h"
#include "mobile/mobile_theme_singleton.h"

#include <QTest>

#include <sys/stat.h>

namespace {

using namespace mobile_code_test;

// Adds a way to open the picker without awaiting it. The case has to go on tapping while the sheet
// is open, so the picker's task runs on its own and leaves its result in a shared Picking.
class MobileCodePicker : public MobileCodeSuite {
protected:
    // `done` is needed beside `chosen`: an empty `chosen` means both "still open" and "closed
    // without a choice".
    struct Picking {
        bool done = false;
        std::optional<QString> chosen;
    };
    // Both parameters are taken by value, so the coroutine's frame keeps the task and the result
    // alive after pick() has returned and dropped the outer task.
    static QCoro::Task<> run(QCoro::Task<std::optional<QString>> task, std::shared_ptr<Picking> picking)
    {
        picking->chosen = co_await std::move(task);
        picking->done = true;
    }
    // Returns while the sheet is still open. Wait for `done` before reading `chosen`.
    std::shared_ptr<Picking> pick(const QString &start, MobileCodeDirectoryPickerTexts texts = {})
    {
        auto picking = std::make_shared<Picking>();
        run(showMobileCodeDirectoryPicker(scene.root(), start, false, session.get(), std::move(texts)), picking);
        return picking;
    }
    // Empty until the path is on screen, so a wait can compare it from the first moment.
    QString shownPath() const
    {
        const QStringList texts = scene.texts(QStringLiteral("mobile-code-picker-path"));
        return texts.isEmpty() ? QString() : texts.first();
    }
};

TEST_F(MobileCodePicker, HeightsFollowTheScreen)
{
    struct Case {
        double screen;
        bool ios;
        double height;
    };
    // At 844 the height is 0.76 of the screen, 641.44. At 400 that share would be 304, so the
    // floor of 320 holds. At 300 the floor itself would not fit, and the result is 16 less than
    // the screen in the iOS look (284) and 56 less in the other (244).
    const QList<Case> cases = {
        {844, true, 0.76 * 844}, {400, true, 320}, {300, true, 284},
        {844, false, 0.76 * 844}, {400, false, 320}, {300, false, 244},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(mobileCodePickerHeight(c.screen, 0, c.ios), c.height) << c.screen << " ios " << c.ios;
    // The share would be 1520 here; the ceiling of 720 cuts it.
    EXPECT_DOUBLE_EQ(mobileCodePickerHeight(2000, 0, true), 720);
    // A second argument of 80 changes nothing on a screen this tall.
    EXPECT_DOUBLE_EQ(mobileCodePickerHeight(844, 80, true), 0.76 * 844);
}

TEST_F(MobileCodePicker, StartsAtTheRootWalksUpAndIntoFoldersAndShowsLinksCanonical)
{
    putProject();
    startSession();
    ASSERT_TRUE(showSection());

    // A start of blanks only counts as no start, and the picker opens at the session's root.
    auto picking = pick(QStringLiteral("   "));
    ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-code-directory-picker")));
    ASSERT_TRUE(spinUntil([&] { return pickerListed(); }, 20000));
    EXPECT_EQ(shownPath(), root);
    scene.tap(QStringLiteral("mobile-code-picker-folder-src"));
    // The path and the list are awaited together, because the path can change before the folder's
    // listing has arrived, and the next tap needs the listed state.
    ASSERT_TRUE(spinUntil([&] { return shownPath() == path(QStringLiteral("src")) && pickerListed(); }, 20000));
    scene.tap(QStringLiteral("mobile-code-picker-up"));
    ASSERT_TRUE(spinUntil([&] { return shownPath() == root && pickerListed(); }, 20000));
    scene.tap(QStringLiteral("mobile-code-picker-close"));
    ASSERT_TRUE(spinUntil([&] { return picking->done; }));
    EXPECT_FALSE(picking->chosen.has_value());

    // The start may lie outside the project, and going up is not stopped at the project's root but
    // only at "/".
    picking = pick(QStringLiteral("/home"));
    ASSERT_TRUE(spinUntil([&] { return shownPath() == QStringLiteral("/home") && pickerListed(); }, 20000));
    scene.tap(QStringLiteral("mobile-code-picker-up"));
    ASSERT_TRUE(spinUntil([&] { return shownPath() == QStringLiteral("/") && pickerListed(); }, 20000));
    EXPECT_FALSE(scene.isEnabled(QStringLiteral("mobile-code-picker-up")));
    // An invalid QVariant closes the sheet without a choice.
    ASSERT_TRUE(closeTop(QVariant()));
    ASSERT_TRUE(spinUntil([&] { return picking->done; }));

    // A path through a link is shown, and chosen, as the folder it leads to.
    picking = pick(path(QStringLiteral("src-link")));
    ASSERT_TRUE(spinUntil([&] { return shownPath() == path(QStringLiteral("src")) && pickerListed(); }, 20000));
    scene.tap(QStringLiteral("mobile-code-picker-confirm"));
    ASSERT_TRUE(spinUntil([&] { return picking->done; }));
    EXPECT_EQ(picking->chosen, path(QStringLiteral("src")));
}

// Two endings that do not rest on a good listing of the folder shown: confirming after a failure,
// and closing before the first answer.
TEST_F(MobileCodePicker, AFailedListingKeepsConfirmAndClosingWhileReadingGivesNothing)
{
    putProject();
    folder(QStringLiteral("locked/inner"));
    startSession();
    ASSERT_TRUE(showSection());

    auto picking = pick(root);
    // The first listing must be complete before the mode changes, since it supplies the row that
    // is tapped next.
    ASSERT_TRUE(spinUntil([&] { return pickerListed(); }, 20000));
    ::chmod(QFile::encodeName(path(QStringLiteral("locked"))), 0);
    scene.tap(QStringLiteral("mobile-code-picker-folder-locked"));
    ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-code-picker-error")));
    EXPECT_NE(scene.shown(QStringLiteral("mobile-code-picker-retry")), nullptr);
    // The path has moved on to the folder that failed, and confirm returns this path, not the last
    // one that could be listed.
    EXPECT_EQ(shownPath(), path(QStringLiteral("locked")));
    EXPECT_TRUE(scene.isEnabled(QStringLiteral("mobile-code-picker-confirm")));
    scene.tap(QStringLiteral("mobile-code-picker-confirm"));
    ASSERT_TRUE(spinUntil([&] { return picking->done; }));
    EXPECT_EQ(picking->chosen, path(QStringLiteral("locked")));
    ::chmod(QFile::encodeName(path(QStringLiteral("locked"))), 0755);

    // Closed before its first listing arrives: nothing, and the late listing goes nowhere.
    picking = pick(root);
    // Waits for the route only, not for pickerListed(), so that the close can come while the
    // listing is still being read.
    ASSERT_TRUE(spinUntil([] { return OrvexModalHost::instance()->topRoute() != nullptr; }));
    OrvexModalHost::instance()->topRoute()->close();
    ASSERT_TRUE(spinUntil([&] { return picking->done; }));
    EXPECT_FALSE(picking->chosen.has_value());
    // Keeps the event loop running so that a late listing arrives within this case, with the sheet
    // already gone.
    QTest::qWait(300);
}

TEST_F(MobileCodePicker, ARefusedFolderTurnsTheDescriptionRedAndConfirmOff)
{
    putProject();
    startSession();
    ASSERT_TRUE(showSection());
    MobileCodeDirectoryPickerTexts texts;
    texts.title = QStringLiteral("移动到设备文件夹");
    texts.confirmLabel = QStringLiteral("移动到此处");
    texts.description = QStringLiteral("选择目标文件夹。");
    texts.invalidSelectionMessage = QStringLiteral("该文件已经位于此处，请选择其它文件夹。");
    // The rule captures its own copy of the path, so it does not depend on the fixture's member
    // while the picker holds it.
    const QString refused = root;
    texts.canSelect = [refused](const QString &candidate) { return candidate != refused; };
    auto picking = pick(root, texts);
    ASSERT_TRUE(spinUntil([&] { return pickerListed(); }, 20000));
    // The picker opens on the refused folder itself, so the invalid-selection message already
    // stands in place of the description, with no tap needed.
    EXPECT_EQ(scene.texts(QStringLiteral("mobile-code-picker-description")),
              QStringList{QStringLiteral("该文件已经位于此处，请选择其它文件夹。")});
    EXPECT_FALSE(scene.isEnabled(QStringLiteral("mobile-code-picker-confirm")));
    QQuickItem *description = scene.shown(QStringLiteral("mobile-code-picker-description"));
    EXPECT_EQ(description->property("color").value<QColor>(), MobileTheme::instance()->material().scheme.error);

    scene.tap(QStringLiteral("mobile-code-picker-folder-src"));
    ASSERT_TRUE(spinUntil([&] { return shownPath() == path(QStringLiteral("src")) && pickerListed(); }, 20000));
    // The rule is applied again to the folder now shown: src differs from the refused root, so the
    // ordinary description and the confirm button return.
    EXPECT_EQ(scene.texts(QStringLiteral("mobile-code-picker-description")), QStringList{QStringLiteral("选择目标文件夹。")});
    EXPECT_TRUE(scene.isEnabled(QStringLiteral("mobile-code-picker-confirm")));
    ASSERT_TRUE(closeTop(QVariant()));
}

TEST_F(MobileCodePicker, ChoosingTheRootSwitchesOnlyToAnotherFolder)
{
    putProject();
    startSession();
    ASSERT_TRUE(showSection(true));
    ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-code-panel")));

    scene.tap(QStringLiteral("mobile-code-open-root"));
    ASSERT_TRUE(spinUntil([&] { return pickerListed(); }, 20000));
    scene.tap(QStringLiteral("mobile-code-picker-confirm"));
    ASSERT_TRUE(spinUntil([] { return OrvexModalHost::instance()->count() == 0; }));
    // That nothing happens cannot be awaited, so a fixed pause gives an unwanted switch the time
    // to show itself.
    QTest::qWait(200);
    EXPECT_EQ(session->rootPath(), root);
    // Confirming the current root is no switch, so it leaves no message either.
    EXPECT_EQ(controller()->message(), QString());

    scene.tap(QStringLiteral("mobile-code-open-root"));
    ASSERT_TRUE(spinUntil([&] { return pickerListed(); }, 20000));
    scene.tap(QStringLiteral("mobile-code-picker-folder-src"));
    ASSERT_TRUE(spinUntil([&] { return shownPath() == path(QStringLiteral("src")) && pickerListed(); }, 20000));
    scene.tap(QStringLiteral("mobile-code-picker-confirm"));
    ASSERT_TRUE(spinUntil([&] { return session->rootPath() == path(QStringLiteral("src")); }, 20000));
    // The root changes before the operation is over; the status is read only once the panel is no
    // longer busy.
    ASSERT_TRUE(spinUntil([&] { return !controller()->busy(); }));
    EXPECT_EQ(status(), QStringLiteral("已切换项目目录。"));
    EXPECT_FALSE(controller()->statusIsError());
}

} // namespace
