// The document view and the completion bar: the editor's text and caret as documents
// become active, refreshes over unsaved and clean documents (the device's text taken
// while focused), the conflict's two choices, the preview cards, and completions asked
// for with the toolbar's button.
#include "mobile/code/mobile_code_rig.h"

#include "code/editor/code_editor_geometry.h"

#include <QTest>

namespace {

using namespace mobile_code_test;

// Every test that touches the panel begins with showProject() and then taps items by object name,
// so the names in these strings must match those the scene carries. Text and caret are read from
// the editor, dirty and completion flags from the controller, and document content from the
// session.
class MobileCodeEditor : public MobileCodeSuite {
protected:
    QString barText() const
    {
        // Only the first match is returned. With no such text shown the result is an empty string,
        // so a missing bar fails a comparison instead of calling first() on an empty list.
        const QStringList texts = scene.texts(QStringLiteral("mobile-code-completion-text"));
        return texts.isEmpty() ? QString() : texts.first();
    }
};

TEST_F(MobileCodeEditor, CompletionCursorFromTheSelection)
{
    // The arguments are selection start, selection end and text length. A selection of -1 falls
    // back to the end of the text, here 12.
    EXPECT_EQ(codeEditorCompletionCursor(-1, -1, 12), 12);
    EXPECT_EQ(codeEditorCompletionCursor(4, 4, 12), 4);
    EXPECT_EQ(codeEditorCompletionCursor(12, 12, 12), 12);
    // The end of the text is a valid caret, so 12 of 12 passes above, but 13 of 12 gives no
    // position. A range such as 2 to 5 gives none either, which is why a selection asks for no
    // completion.
    EXPECT_EQ(codeEditorCompletionCursor(13, 13, 12), std::nullopt);
    EXPECT_EQ(codeEditorCompletionCursor(2, 5, 12), std::nullopt);
}

TEST_F(MobileCodeEditor, ADocumentOpensWithTheCaretAtItsEndAFourMebibyteOneToo)
{
    showProject();
    openFromTree(QStringLiteral("big.txt"));
    // The size is compared in characters, 4,194,304 of them. Loading gets up to 60 seconds, and
    // the caret is read only once the whole text is in.
    ASSERT_TRUE(spinUntil([&] { return editorText().size() == 4 * 1024 * 1024; }, 60000));
    EXPECT_EQ(editorCursor(), 4 * 1024 * 1024);
    // Opening a document leaves the editor unfocused. Tests that need focus type into it or force
    // it.
    EXPECT_FALSE(editorFocused());

    scene.tap(QStringLiteral("mobile-code-back"));
    expand(QStringLiteral("src"));
    openFromTree(QStringLiteral("src/main.py"));
    ASSERT_TRUE(spinUntil([&] { return editorText() == QStringLiteral("print('hi')\n"); }));
    // The 11 characters of print('hi') and the newline make 12, so the caret of the big document
    // has not carried over.
    EXPECT_EQ(editorCursor(), 12);
}

TEST_F(MobileCodeEditor, UnsavedEditsSurviveARefreshAndTheConflictsChoicesDoWhatTheySay)
{
    showProject();
    expand(QStringLiteral("src"));
    openFromTree(QStringLiteral("src/main.py"));
    // The caret is at the end of the text, so the letter lands after the newline and the document
    // becomes unsaved.
    typeIntoEditor(QStringLiteral("z"));
    // This changes the device's copy behind the editor's back. With unsaved text on the phone as
    // well, the refresh has two versions to choose between and must ask.
    put(QStringLiteral("src/main.py"), "print('agent')\n");
    tapWhenEnabled(QStringLiteral("mobile-code-refresh"));
    ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-code-conflict")));
    // Until a choice is made, the typed text and the focus both stay as they were.
    EXPECT_EQ(editorText(), QStringLiteral("print('hi')\nz"));
    EXPECT_TRUE(editorFocused());

    // Keep: the next save writes the phone's text over the device's copy.
    scene.tap(QStringLiteral("mobile-code-conflict-keep"));
    ASSERT_TRUE(scene.waitGone(QStringLiteral("mobile-code-conflict")));
    tapWhenEnabled(QStringLiteral("mobile-code-save"));
    // The device's file is polled, not the editor, because the editor already holds this text
    // before the save has reached the device.
    ASSERT_TRUE(spinUntil([&] { return read(QStringLiteral("src/main.py")) == "print('hi')\nz"; }, 20000));

    // Reload: the focused editor takes the device's text.
    typeIntoEditor(QStringLiteral("w"));
    // The save above made both copies equal again, so a fresh edit on each side is needed to raise
    // a second conflict.
    put(QStringLiteral("src/main.py"), "print('terminal')\n");
    tapWhenEnabled(QStringLiteral("mobile-code-refresh"));
    ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-code-conflict")));
    scene.tap(QStringLiteral("mobile-code-conflict-reload"));
    ASSERT_TRUE(spinUntil([&] { return editorText() == QStringLiteral("print('terminal')\n"); }));
    EXPECT_FALSE(controller()->dirty());
    // Only the range is fixed: the caret may stand anywhere within the 18 characters of the new
    // text.
    EXPECT_LE(editorCursor(), editorText().size());

    // The next keystroke edits the reloaded text, not the old one.
    typeIntoEditor(QStringLiteral("v"));
    // The content comes from the session, which shows that the keystroke reached the document. It
    // must be 19 characters long, the 18 reloaded ones and the new letter.
    const QString edited = session->activeDocument()->content;
    EXPECT_EQ(edited.size(), QStringLiteral("print('terminal')\n").size() + 1) << edited.toStdString();
    EXPECT_TRUE(edited.contains(u'v'));
    EXPECT_FALSE(edited.contains(QStringLiteral("hi")));
}

TEST_F(MobileCodeEditor, AFocusedCleanEditorTakesTheDevicesNewerTextOnRefresh)
{
    showProject();
    expand(QStringLiteral("src"));
    openFromTree(QStringLiteral("src/main.py"));
    // Focus is given without typing, so the document stays clean. This is what sets the case apart
    // from the conflict test.
    editor()->forceActiveFocus();
    ASSERT_TRUE(spinUntil([&] { return editorFocused(); }));
    put(QStringLiteral("src/main.py"), "x\n");
    tapWhenEnabled(QStringLiteral("mobile-code-refresh"));
    ASSERT_TRUE(spinUntil([&] { return editorText() == QStringLiteral("x\n"); }, 20000));
    EXPECT_EQ(scene.shown(QStringLiteral("mobile-code-conflict")), nullptr);
    // The new text has 2 characters, so the old caret at 12 would lie outside it and has to be
    // pulled back.
    EXPECT_LE(editorCursor(), 2);
    EXPECT_FALSE(controller()->dirty());
}

TEST_F(MobileCodeEditor, PreviewCardsSaveTheirBytesOrShowTheSessionsText)
{
    showProject();
    put(QStringLiteral("clip.mp3"), "ID3");
    put(QStringLiteral("huge.png"), QByteArray(25 * 1024 * 1024, 'p'));
    // The two files were put after the project was shown, so the tree lists them only once the
    // session has refreshed.
    awaitTask(session->refresh(), 60000);

    openFromTree(QStringLiteral("logo.png"));
    ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-code-save-preview")));
    EXPECT_TRUE(scene.texts(QStringLiteral("mobile-code-document"))
                    .contains(QStringLiteral("该文件只能预览，不能在移动端直接编辑。")));
    scene.tap(QStringLiteral("mobile-code-save-preview"));
    ASSERT_TRUE(spinUntil([&] { return status() == QStringLiteral("已保存到本机。"); }));
    // The list is asserted to hold one entry before first() is used on it.
    ASSERT_EQ(picker->saved.size(), 1);
    EXPECT_EQ(picker->saved.first().first, QStringLiteral("logo.png"));
    EXPECT_EQ(picker->saved.first().second, pngBytes());
    EXPECT_FALSE(controller()->statusIsError());
    // The picker now ends without saving, which is reported as a cancellation and not as an error.
    picker->save = false;
    scene.tap(QStringLiteral("mobile-code-save-preview"));
    ASSERT_TRUE(spinUntil([&] { return status() == QStringLiteral("已取消保存。"); }));
    // An exception of a general type shows the fixed transfer text. Its own message, "dialog
    // crashed", does not reach the status.
    picker->failure = std::make_exception_ptr(std::runtime_error("dialog crashed"));
    scene.tap(QStringLiteral("mobile-code-save-preview"));
    ASSERT_TRUE(spinUntil([&] { return status() == MobileCodePanelController::kTransferFailedText; }));
    EXPECT_TRUE(controller()->statusIsError());
    picker->failure = nullptr;

    const QList<std::pair<QString, QString>> cards = {
        {QStringLiteral("firmware.dat"), QStringLiteral("检测到二进制内容，无法作为文本安全编辑。")},
        {QStringLiteral("clip.mp3"), QStringLiteral("该格式需要使用系统应用打开。")},
        {QStringLiteral("huge.png"), QStringLiteral("文件超过 24 MB 的应用内预览上限。")},
    };
    for (const auto &[name, text] : cards) {
        scene.tap(QStringLiteral("mobile-code-back"));
        openFromTree(name);
        // The text is awaited because the previous card may still be shown. The file name is added
        // to each failure so that the loop's round can be told.
        ASSERT_TRUE(spinUntil([&] { return scene.texts(QStringLiteral("mobile-code-document")).contains(text); }))
            << name.toStdString();
        // These cards offer neither a save of the preview nor a completion, unlike the image
        // above, which can be saved.
        EXPECT_EQ(scene.shown(QStringLiteral("mobile-code-save-preview")), nullptr) << name.toStdString();
        EXPECT_EQ(scene.shown(QStringLiteral("mobile-code-request-completion")), nullptr) << name.toStdString();
    }
}

TEST_F(MobileCodeEditor, ACompletionGoesWithSixContextFilesAndIsAcceptedOnlyWhileItFits)
{
    showProject();
    for (int i = 1; i <= 7; ++i)
        put(QStringLiteral("notes/n%1.notes").arg(i), QByteArray("note ") + QByteArray::number(i));
    awaitTask(session->refresh(), 60000);
    expand(QStringLiteral("notes"));
    // Each file is opened in turn and left again, so seven documents have been opened before the
    // request. Their order matters for the context checked below.
    for (int i = 1; i <= 7; ++i) {
        openFromTree(QStringLiteral("notes/n%1.notes").arg(i));
        scene.tap(QStringLiteral("mobile-code-back"));
    }
    // Tapping an expanded folder's row collapses it. The documents opened from it remain available
    // as context.
    scene.tap(QStringLiteral("mobile-code-entry-") + path(QStringLiteral("notes")));
    ASSERT_TRUE(spinUntil([&] { return !session->isExpanded(path(QStringLiteral("notes"))); }));
    openFromTree(QStringLiteral("logo.png"));
    scene.tap(QStringLiteral("mobile-code-back"));
    expand(QStringLiteral("src"));
    openFromTree(QStringLiteral("src/main.py"));

    // A selected range asks for nothing.
    controller()->editorState()->editorController()->setSelection(0, 5);
    scene.tap(QStringLiteral("mobile-code-request-completion"));
    // Nothing is expected to happen, so there is no condition to wait for. The fixed pause gives
    // an unwanted request time to show up.
    QTest::qWait(100);
    EXPECT_TRUE(provider.requests.isEmpty());
    EXPECT_FALSE(controller()->completionBarVisible());

    // Offset 11 lies between the closing bracket and the newline.
    controller()->editorState()->editorController()->setSelection(11, 11);
    scene.tap(QStringLiteral("mobile-code-request-completion"));
    ASSERT_TRUE(spinUntil([&] { return controller()->completionHasPreview(); }));
    ASSERT_EQ(provider.requests.size(), 1);
    const CodeCompletionRequest request = provider.requests.first();
    EXPECT_EQ(request.path, path(QStringLiteral("src/main.py")));
    EXPECT_EQ(request.cursorOffset, 11);
    QStringList context;
    for (const CodeCompletionContextFile &file : request.contextFiles) {
        context.append(QFileInfo(file.path).fileName());
        EXPECT_EQ(file.language, QStringLiteral("Plain text"));
    }
    // Files go in the order they were opened, and the seventh, n7.notes, is left out.
    EXPECT_EQ(context, (QStringList{QStringLiteral("n1.notes"), QStringLiteral("n2.notes"), QStringLiteral("n3.notes"),
                                    QStringLiteral("n4.notes"), QStringLiteral("n5.notes"), QStringLiteral("n6.notes")}));
    EXPECT_EQ(barText(), QStringLiteral("return 42"));
    ASSERT_NE(scene.shown(QStringLiteral("mobile-code-completion-accept")), nullptr);

    // Accepting inserts at the caret, dirties the document and focuses the editor.
    scene.tap(QStringLiteral("mobile-code-completion-accept"));
    ASSERT_TRUE(spinUntil([&] { return editorText() == QStringLiteral("print('hi')return 42\n"); })) << editorText().toStdString();
    // The caret moves past the insertion: 11 plus the 9 characters of "return 42" is 20.
    EXPECT_EQ(editorCursor(), 20);
    EXPECT_TRUE(controller()->dirty());
    EXPECT_TRUE(spinUntil([&] { return editorFocused(); }));
    EXPECT_FALSE(controller()->completionBarVisible());

    // A preview that no longer fits the text is gone and cannot be accepted.
    scene.tap(QStringLiteral("mobile-code-request-completion"));
    ASSERT_TRUE(spinUntil([&] { return controller()->completionHasPreview(); }));
    scene.typeText(QStringLiteral("q"));
    // The bar must be gone right after the keystroke, with no wait.
    EXPECT_FALSE(controller()->completionBarVisible());
    const QString before = editorText();
    // The accept button is no longer there to tap, so the controller is called directly. The call
    // must leave the text alone.
    controller()->acceptCompletion();
    EXPECT_EQ(editorText(), before);

    // An insertion of blanks only: nothing to accept.
    provider.suggestion = CodeCompletionSuggestion{QStringLiteral("  \n "), 0, 0};
    scene.tap(QStringLiteral("mobile-code-request-completion"));
    // A blank suggestion still counts as a preview for the controller. The difference shows in the
    // bar, which has a message and no accept button.
    ASSERT_TRUE(spinUntil([&] { return controller()->completionHasPreview(); }));
    EXPECT_EQ(barText(), QStringLiteral("没有找到合适的补全"));
    EXPECT_EQ(scene.shown(QStringLiteral("mobile-code-completion-accept")), nullptr);
    scene.tap(QStringLiteral("mobile-code-completion-dismiss"));
    EXPECT_FALSE(controller()->completionBarVisible());

    // Another document in the editor drops a completion on its way.
    provider.suggestion = CodeCompletionSuggestion{QStringLiteral("pass"), 0, 0};
    // Holding the answer back keeps the completion in its loading state long enough to change
    // documents.
    provider.held = true;
    scene.tap(QStringLiteral("mobile-code-request-completion"));
    ASSERT_TRUE(spinUntil([&] { return controller()->completionLoading(); }));
    scene.tap(QStringLiteral("mobile-code-back"));
    openFromTree(QStringLiteral("big.txt"));
    EXPECT_FALSE(controller()->completionLoading());
    // The late answer is let go only now. The pause lets it arrive, and it must not bring the bar
    // back over the other document.
    provider.held = false;
    QTest::qWait(100);
    EXPECT_FALSE(controller()->completionBarVisible());
}

TEST_F(MobileCodeEditor, ContextFilesStopAtOneMebicharacter)
{
    showProject();
    // Lines of 64 characters: 16,384 of them make 1,048,576.
    const QByteArray lines = QByteArray(63, 'f').append('\n').repeated(16384);
    put(QStringLiteral("fits.notes"), lines);
    // One character more, 1,048,577, takes this file past the limit.
    put(QStringLiteral("over.notes"), lines + "o");
    awaitTask(session->refresh(), 60000);
    openFromTree(QStringLiteral("fits.notes"));
    scene.tap(QStringLiteral("mobile-code-back"));
    openFromTree(QStringLiteral("over.notes"));
    scene.tap(QStringLiteral("mobile-code-back"));
    expand(QStringLiteral("src"));
    openFromTree(QStringLiteral("src/main.py"));
    controller()->editorState()->editorController()->setSelection(11, 11);
    scene.tap(QStringLiteral("mobile-code-request-completion"));
    ASSERT_TRUE(spinUntil([&] { return provider.requests.size() == 1; }));
    // Both files were opened, but only the one of exactly 1,048,576 characters goes along, so the
    // limit itself is still allowed.
    ASSERT_EQ(provider.requests.first().contextFiles.size(), 1);
    EXPECT_EQ(provider.requests.first().contextFiles.first().path, path(QStringLiteral("fits.notes")));
    EXPECT_EQ(provider.requests.first().language, QStringLiteral("Python"));
}

} // namespace
