// Pictures of the phone's Code section over a project on the private sshd: the explorer,
// the editor with a completion, the folder picker, a row's sheet and the rename prompt,
// the search results and the replace question, in both looks, light and dark.
// Written to build/screenshots/mobile-code-*.png; each must show a drawn screen.
#include "mobile/code/mobile_code_rig.h"

#include "support/screenshot_support.h"

#include <QTest>

namespace {

using namespace mobile_code_test;

class MobileCodeScreenshots : public MobileCodeSuite {
protected:
    void shoot(const QString &name)
    {
        QTest::qWait(600); // the faces' fade and the sheet's motion settle
        const QImage picture = scene.window().grabWindow();
        EXPECT_GE(distinctColours(picture, 5), 12) << name.toStdString();
        EXPECT_TRUE(picture.save(screenshotPath(name))) << name.toStdString();
    }
};

TEST_F(MobileCodeScreenshots, ExplorerEditorAndPickerInBothLooksLightAndDark)
{
    putProject();
    startSession().setAutoSave(false);
    for (const bool ios : {true, false}) {
        for (const bool dark : {false, true}) {
            OrvexPlatformSettings::instance()->setSystemDark(dark);
            const QString look = QString::fromLatin1(ios ? "ios" : "android") + (dark ? "-dark" : "-light");
            ASSERT_TRUE(showSection(ios));
            ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-code-panel")));
            if (!session->isExpanded(path(QStringLiteral("src"))))
                expand(QStringLiteral("src"));
            shoot(QStringLiteral("mobile-code-explorer-") + look);

            openFromTree(QStringLiteral("src/main.py"));
            controller()->editorState()->editorController()->setSelection(11, 11);
            scene.tap(QStringLiteral("mobile-code-request-completion"));
            ASSERT_TRUE(spinUntil([&] { return controller()->completionHasPreview(); }));
            shoot(QStringLiteral("mobile-code-editor-") + look);
            scene.tap(QStringLiteral("mobile-code-completion-dismiss"));
            scene.tap(QStringLiteral("mobile-code-back"));

            scene.tap(QStringLiteral("mobile-code-open-root"));
            ASSERT_TRUE(spinUntil([&] { return pickerListed(); }, 20000));
            shoot(QStringLiteral("mobile-code-picker-") + look);
            ASSERT_TRUE(closeTop(QVariant()));
            ASSERT_TRUE(spinUntil([] { return OrvexModalHost::instance()->count() == 0; }));

            // A row's sheet and the rename prompt.
            scene.tap(QStringLiteral("mobile-code-entry-actions-") + path(QStringLiteral("src/main.py")));
            ASSERT_TRUE(spinUntil([] { return OrvexModalHost::instance()->topView() != nullptr; }));
            shoot(QStringLiteral("mobile-code-sheet-") + look);
            ASSERT_TRUE(closeTop(ios ? QVariant(5) : QVariant(QStringLiteral("rename"))));
            ASSERT_TRUE(spinUntil([&] { return scene.shown(QStringLiteral("mobile-code-name-field")) != nullptr; }));
            shoot(QStringLiteral("mobile-code-sheet-prompt-") + look);
            ASSERT_TRUE(closeTop(QVariant()));
            ASSERT_TRUE(spinUntil([] { return OrvexModalHost::instance()->count() == 0; }));

            // Search results and the replace question.
            scene.tap(QStringLiteral("mobile-code-toggle-search"));
            controller()->queueSearch(QStringLiteral("print"));
            controller()->runSearch();
            ASSERT_TRUE(spinUntil([&] { return scene.shown(QStringLiteral("mobile-code-search-match-0")) != nullptr; },
                                  20000));
            shoot(QStringLiteral("mobile-code-search-") + look);
            scene.tap(QStringLiteral("mobile-code-replace-all"));
            ASSERT_TRUE(spinUntil([] { return OrvexModalHost::instance()->topView() != nullptr; }));
            shoot(QStringLiteral("mobile-code-search-confirm-") + look);
            ASSERT_TRUE(closeTop(QVariant()));
            ASSERT_TRUE(spinUntil([] { return OrvexModalHost::instance()->count() == 0; }));
            scene.unload();
        }
    }
}

} // namespace
