// Search and replace in the Code section over a project on the private sshd: the
// debounced search, clearing, the results and their rows, opening a match on its line,
// replacing with the confirmation and its summary, and texts that a shell would read.
#include "mobile/code/mobile_code_rig.h"

#include <QDirIterator>
#include <QTest>

namespace {

using namespace mobile_code_test;

// Runs search and replace end to end against files on the remote host. showProject fills the
// project, opens the phone panel and its search field, and has to come first, because the other
// helpers look for items it brings up. Queries then arrive either as key presses or through the
// controller's queueSearch and runSearch, and outcomes are read from the session, the visible
// rows, the status text and the files themselves. Searches and replacements finish asynchronously,
// so a test waits on searched() or on the status before it checks a result.
class MobileCodeSearch : public MobileCodeSuite {
protected:
    void showProject()
    {
        putProject();
        put(QStringLiteral("src/robot.py"), "import os\n\ndef Move():\n    MOVE_SPEED = 3\n");
        startSession().setAutoSave(false);
        ASSERT_TRUE(showSection());
        ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-code-panel")));
        scene.tap(QStringLiteral("mobile-code-toggle-search"));
        ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-code-search-field")));
    }
    // Types into the search field as the keyboard would, one key at a time.
    void typeSearch(const QString &text)
    {
        QQuickItem *field = scene.shown(QStringLiteral("mobile-code-search-field"));
        ASSERT_NE(field, nullptr);
        // Key events go to the item with active focus. The Backspace presses that the first test
        // later sends to the window depend on it as well.
        field->forceActiveFocus();
        scene.typeText(text);
    }
    QStringList rowTexts() const { return scene.texts(QStringLiteral("mobile-code-search-list")); }
    // Waits until both the session and the controller are idle. It tells nothing about matches,
    // and it returns at once if neither is busy, so after typing a test first waits for the search
    // to begin.
    bool searched() const { return spinUntil([&] { return !session->searching() && !controller()->searchBusy(); }, 30000); }
};

TEST_F(MobileCodeSearch, TypingSearchesOnceAfterAPauseAndBlanksClearAtOnce)
{
    showProject();
    EXPECT_EQ(scene.shown(QStringLiteral("mobile-code-replace-field")), nullptr);
    EXPECT_NE(scene.shown(QStringLiteral("mobile-code-tree")), nullptr);

    int searches = 0;
    bool wasSearching = false;
    // Counts rising edges, not signals: changed can fire several times within one search, and a
    // sequence of true, true, false still adds one.
    QObject::connect(session.get(), &CodeWorkspaceSession::changed, scene.root(), [&] {
        if (session->searching() && !wasSearching)
            ++searches;
        wasSearching = session->searching();
    });
    typeSearch(QStringLiteral("Mov"));
    QTest::qWait(100);
    EXPECT_EQ(searches, 0);
    ASSERT_TRUE(spinUntil([&] { return searches == 1; }, 5000));
    ASSERT_TRUE(searched());
    // Gives a second search, started by one of the earlier keys, time to show up. Three key
    // presses must leave the count at one.
    QTest::qWait(400);
    EXPECT_EQ(searches, 1);
    ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-code-search-list")));
    const QStringList rows = rowTexts();
    // The row label is the path relative to the root, then the line counted from one: "def
    // Move():" follows the import and an empty line, hence 3.
    EXPECT_TRUE(rows.contains(QStringLiteral("src/robot.py:3"))) << rows.join(u'|').toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("def Move():")));
    EXPECT_NE(scene.shown(QStringLiteral("mobile-code-search-match-0")), nullptr);
    EXPECT_NE(scene.shown(QStringLiteral("mobile-code-replace-field")), nullptr);

    // Down to blanks: the results go at once and the tree is back.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&scene.window(), Qt::Key_Backspace);
    scene.typeText(QStringLiteral("  "));
    // Checked without waiting for a search, since clearing must not go through the pause that a
    // real query gets.
    EXPECT_TRUE(session->searchResults().isEmpty());
    EXPECT_TRUE(scene.waitShown(QStringLiteral("mobile-code-tree")));
    EXPECT_EQ(scene.shown(QStringLiteral("mobile-code-replace-field")), nullptr);

    // Submitting searches at once; nothing found says so.
    controller()->queueSearch(QStringLiteral("nowhere-to-be-found"));
    controller()->runSearch();
    // The count goes from one to two. The 300 ms limit, against 5 s for typed text, holds
    // runSearch to starting without the long wait.
    ASSERT_TRUE(spinUntil([&] { return searches == 2; }, 300));
    ASSERT_TRUE(searched());
    EXPECT_TRUE(scene.texts(QStringLiteral("mobile-code-search-results")).contains(QStringLiteral("没有匹配结果")));

    scene.tap(QStringLiteral("mobile-code-toggle-search"));
    EXPECT_TRUE(scene.waitGone(QStringLiteral("mobile-code-search-field")));
    EXPECT_EQ(controller()->searchText(), QString());
}

TEST_F(MobileCodeSearch, AMatchOpensOnItsLineSelectedWhateverItsCase)
{
    showProject();
    // The device's search matches case as typed; the editor's selection does not.
    controller()->queueSearch(QStringLiteral("SPEED"));
    controller()->runSearch();
    ASSERT_TRUE(searched());
    ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-code-search-match-0")));
    // Only the query text changes here; the listed row still comes from "SPEED". The newer text
    // decides the selection, so all ten characters of "MOVE_SPEED" end up selected and not just
    // the last five.
    controller()->queueSearch(QStringLiteral("move_speed"));
    scene.tap(QStringLiteral("mobile-code-search-match-0"));
    ASSERT_TRUE(spinUntil([&] { return editorFocused(); }, 20000));
    QQuickItem *edit = editor();
    EXPECT_EQ(edit->property("selectedText").toString(), QStringLiteral("MOVE_SPEED"));

    // A line past the end of the editor's text: no selection and no focus.
    scene.tap(QStringLiteral("mobile-code-back"));
    // Built by hand, because a search over the file would return only lines it has. The file must
    // still open in the editor; just the selection and the focus are left out.
    CodeSearchMatch beyond{path(QStringLiteral("src/main.py")), CodeSearchMatchKind::content, 40, QString()};
    awaitTask(controller()->openSearchMatchNow(beyond));
    EXPECT_TRUE(controller()->editing());
    EXPECT_FALSE(editorFocused());
    EXPECT_EQ(editor()->property("selectedText").toString(), QString());

    // A picture found by its name shows its card.
    scene.tap(QStringLiteral("mobile-code-back"));
    // A match by name carries no line number, hence the nullopt.
    CodeSearchMatch picture{path(QStringLiteral("logo.png")), CodeSearchMatchKind::filename, std::nullopt, QString()};
    awaitTask(controller()->openSearchMatchNow(picture));
    EXPECT_TRUE(scene.waitShown(QStringLiteral("mobile-code-save-preview")));
}

TEST_F(MobileCodeSearch, ReplaceAllConfirmsSummarisesAndSearchesAgain)
{
    showProject();
    put(QStringLiteral("docs/a.txt"), "speed speed\n");
    put(QStringLiteral("docs/b.txt"), "speed\n");
    controller()->queueSearch(QStringLiteral("speed"));
    controller()->runSearch();
    ASSERT_TRUE(searched());
    ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-code-replace-all")));
    scene.tap(QStringLiteral("mobile-code-replace-all"));
    // An empty replacement removes every occurrence; the question says so.
    QStringList texts;
    // The dialog and its texts may appear some turns of the event loop later, so this polls. The
    // list is emptied on each try to keep texts of an earlier try out of it.
    ASSERT_TRUE(spinUntil([&] {
        texts.clear();
        if (OrvexModalHost::instance()->topView())
            QuickSceneDriver::collectTexts(OrvexModalHost::instance()->topView(), texts);
        return !texts.isEmpty();
    }));
    EXPECT_TRUE(texts.contains(QStringLiteral("当前项目中的“speed”将替换为“”。未保存的文件会自动跳过。")))
        << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("替换所有匹配内容？")));
    ASSERT_TRUE(closeTop(true));
    ASSERT_TRUE(spinUntil([&] { return status().startsWith(QStringLiteral("已替换")); }, 30000));
    // Two occurrences in a.txt and one in b.txt make three in two files. "MOVE_SPEED" in robot.py
    // is not counted, as the case differs.
    EXPECT_EQ(status(), QStringLiteral("已替换 3 处，涉及 2 个文件。"));
    // Both words go and the space between them stays, along with the line end.
    EXPECT_EQ(read(QStringLiteral("docs/a.txt")), QByteArray(" \n"));
    ASSERT_TRUE(searched());
    // The search runs again by itself after the replacement. Matches by file name may remain,
    // because replacing changes contents and leaves names alone.
    EXPECT_TRUE(session->searchResults().isEmpty() ||
                std::all_of(session->searchResults().cbegin(), session->searchResults().cend(),
                            [](const CodeSearchMatch &m) { return m.kind == CodeSearchMatchKind::filename; }));

    // The same query once more: no content matches are left, so the status must say so and not
    // report a count of zero.
    scene.tap(QStringLiteral("mobile-code-replace-all"));
    ASSERT_TRUE(closeTop(true));
    ASSERT_TRUE(spinUntil([&] { return status() == QStringLiteral("没有可替换的内容。"); }, 30000));
}

TEST_F(MobileCodeSearch, ShellCharactersAndDashesAreSearchedAndReplacedLiterally)
{
    showProject();
    // A file beside the project with the same text: the replace stays inside the root.
    const QString outside = root + QStringLiteral("-beside.txt");
    // The first line mixes quotes with shell operators, the next two look like command options,
    // and the last would create a file named canary if a shell ever expanded it.
    const QByteArray tricky = "a '\"$;|& b\n-n\n--\n$(touch canary)\n";
    put(QStringLiteral("tricky.txt"), tricky);
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(tricky);
    }
    sshd_->giveToUser(outside);

    for (const QString &query : {QStringLiteral("'\"$;|&"), QStringLiteral("-n"), QStringLiteral("--"),
                                 QStringLiteral("$(touch canary)")}) {
        controller()->queueSearch(query);
        controller()->runSearch();
        ASSERT_TRUE(searched());
        bool found = false;
        // Only a content match in tricky.txt counts; a hit on a file name would not prove that the
        // query reached the text unchanged.
        for (const CodeSearchMatch &match : session->searchResults())
            found = found || (match.path == path(QStringLiteral("tricky.txt")) && match.kind == CodeSearchMatchKind::content);
        EXPECT_TRUE(found) << query.toStdString();
    }
    controller()->queueSearch(QStringLiteral("'\"$;|&"));
    // The replacement is awkward too: it begins with dashes, names a variable and contains a
    // command. It must land in the file character for character.
    controller()->setReplaceText(QStringLiteral("-- $HOME; rm -rf x"));
    ASSERT_TRUE(searched());
    scene.tap(QStringLiteral("mobile-code-replace-all"));
    ASSERT_TRUE(closeTop(true));
    ASSERT_TRUE(spinUntil([&] { return status().startsWith(QStringLiteral("已替换")); }, 30000)) << status().toStdString();
    EXPECT_EQ(read(QStringLiteral("tricky.txt")), QByteArray("a -- $HOME; rm -rf x b\n-n\n--\n$(touch canary)\n"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("canary"))));
    QFile beside(outside);
    ASSERT_TRUE(beside.open(QIODevice::ReadOnly));
    // The sibling's path begins with the root's path as plain text, so this also fails if "inside
    // the root" is decided by a bare string prefix.
    EXPECT_EQ(beside.readAll(), tricky);
    beside.close();
    QFile::remove(outside);
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        EXPECT_FALSE(it.next().endsWith(QStringLiteral("/x"))) << it.filePath().toStdString();
}

} // namespace
