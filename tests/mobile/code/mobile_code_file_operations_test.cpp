// The Code section's file operations over a project on the private sshd: the create
// menu, each row's sheet (open, download, copy path, copy, move, rename, delete) and the
// import from the phone, answered through the sheets and dialogs of both looks.
#include "mobile/code/mobile_code_rig.h"

#include "code/code_workspace_exception.h"
#include "mobile/dialogs/mobile_dialogs.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

namespace {

using namespace mobile_code_test;

// A picked file of `size` zero bytes, made as it is read; counts its openings.
MobilePickedFile sparseFile(const QString &name, qint64 size, std::shared_ptr<int> opened)
{
    // The size is stated up front, apart from the bytes, so an import can be refused without
    // opening the file. The counter is shared with the test, which checks just that.
    return MobilePickedFile{name, size, [size, opened]() -> SshChunkSource {
                                ++*opened;
                                // Each opening starts its own count of bytes left. It is shared
                                // because the returned source is called again for each chunk and
                                // outlives this call.
                                auto left = std::make_shared<qint64>(size);
                                // The captures belong to the lambda and not to the coroutine, so
                                // the source must stay alive while a task it returned is running.
                                return [left]() -> QCoro::Task<std::optional<QByteArray>> {
                                    // No value marks the end of the file, as opposed to an empty
                                    // chunk. A file of size 0 ends at the first read.
                                    if (*left <= 0)
                                        co_return std::nullopt;
                                    // Chunks are at most 1,048,576 bytes. A file of 134,217,728
                                    // bytes comes in 128 of them, a file of 3 bytes in a single
                                    // chunk of 3.
                                    const qint64 chunk = std::min<qint64>(*left, 1 << 20);
                                    *left -= chunk;
                                    co_return QByteArray(chunk, '\0');
                                };
                            }};
}

// The tests open a sheet by tapping, read it with topTexts() and answer it with closeTop(), whose
// value stands for the choice made. The outcome is then checked in the status text and in the
// files themselves.
class MobileCodeFileOperations : public MobileCodeSuite {
protected:
    // The texts of the dialog or sheet on top.
    QStringList topTexts() const
    {
        QStringList texts;
        // Sheets open some time after the tap, so this waits up to 8 seconds. If none appears the
        // list is empty and the caller's checks for a text fail, though a check that a text is
        // absent would pass.
        if (!spinUntil([] { return OrvexModalHost::instance()->topView() != nullptr; }, 8000))
            return texts;
        QuickSceneDriver::collectTexts(OrvexModalHost::instance()->topView(), texts);
        return texts;
    }
    // Row buttons are named by the full path, so the row must be listed in the tree: a file in a
    // folder needs that folder expanded first.
    void moreOf(const QString &relative) { scene.tap(QStringLiteral("mobile-code-entry-actions-") + path(relative)); }
    // Both conditions must hold at once. The text alone is not enough, because a panel that is
    // still busy opens no sheet for the next step.
    bool settledWith(const QString &text) { return spinUntil([&] { return !controller()->busy() && status() == text; }, 30000); }
};

TEST_F(MobileCodeFileOperations, CreateMenuMakesFilesAndFoldersInTheRoot)
{
    showProject();
    scene.tap(QStringLiteral("mobile-code-create"));
    const QStringList menu = topTexts();
    for (const char *label : {"新建文件", "新建文件夹", "导入本机文件"})
        EXPECT_TRUE(menu.contains(QString::fromUtf8(label))) << label;
    // Choosing a file or a folder closes the menu and opens a second dialog for the name, so two
    // answers are needed in a row.
    ASSERT_TRUE(closeTop(QStringLiteral("file")));
    EXPECT_TRUE(topTexts().contains(QStringLiteral("文件名")));
    ASSERT_TRUE(closeTop(QStringLiteral("notes.md")));
    ASSERT_TRUE(spinUntil([&] { return controller()->editing(); }, 20000));
    EXPECT_EQ(session->activePath(), path(QStringLiteral("notes.md")));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("notes.md"))));

    // A taken name: the session says so; the document flag is set all the same.
    scene.tap(QStringLiteral("mobile-code-back"));
    scene.tap(QStringLiteral("mobile-code-create"));
    ASSERT_TRUE(closeTop(QStringLiteral("file")));
    ASSERT_TRUE(closeTop(QStringLiteral("big.txt")));
    ASSERT_TRUE(spinUntil([&] { return session->errorMessage().has_value(); }, 20000));
    EXPECT_EQ(status(), QStringLiteral("“big.txt”已存在，请使用其它名称。"));
    EXPECT_TRUE(spinUntil([&] { return controller()->editing(); }));
    // Nothing new was opened, so the active document is still the one made before.
    EXPECT_EQ(session->activePath(), path(QStringLiteral("notes.md")));

    // A blank answer does nothing; a folder is made in the root.
    scene.tap(QStringLiteral("mobile-code-back"));
    scene.tap(QStringLiteral("mobile-code-create"));
    ASSERT_TRUE(closeTop(QStringLiteral("directory")));
    ASSERT_TRUE(closeTop(QStringLiteral("   ")));
    // A blank name leaves no message to wait for, so a fixed pause comes before the check that no
    // creation is under way.
    QTest::qWait(200);
    EXPECT_FALSE(controller()->creating());
    scene.tap(QStringLiteral("mobile-code-create"));
    ASSERT_TRUE(closeTop(QStringLiteral("directory")));
    ASSERT_TRUE(closeTop(QStringLiteral("新目录")));
    ASSERT_TRUE(spinUntil([&] { return QFileInfo(path(QStringLiteral("新目录"))).isDir(); }, 20000));
    // The folder exists on disk before the controller has finished, so its flags are awaited as
    // well.
    EXPECT_TRUE(spinUntil([&] { return !controller()->creating() && !controller()->toolbarBusy(); }));
}

TEST_F(MobileCodeFileOperations, EntrySheetsDifferByKindAndCopyPathPutsTheFullPath)
{
    // With this argument, sheet rows are answered by their index, where the other tests answer
    // with a string such as "download".
    showProject(true);
    moreOf(QStringLiteral("src"));
    QStringList texts = topTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("展开")));
    EXPECT_FALSE(texts.contains(QStringLiteral("下载到本机")));
    // An invalid QVariant is the answer of a sheet that was dismissed without a choice.
    ASSERT_TRUE(closeTop(QVariant()));

    moreOf(QStringLiteral("big.txt"));
    texts = topTexts();
    const qsizetype open = texts.indexOf(QStringLiteral("打开"));
    ASSERT_GE(open, 0);
    // The order of the rows matters here: open is followed by download, and the answer below picks
    // a row by position.
    EXPECT_EQ(texts.value(open + 1), QStringLiteral("下载到本机"));
    // The in-app iOS sheet closes with the chosen row's index: "复制路径" is the third.
    ASSERT_TRUE(closeTop(2));
    ASSERT_TRUE(settledWith(QStringLiteral("路径已复制。")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), path(QStringLiteral("big.txt")));
    EXPECT_FALSE(controller()->statusIsError());

    // While the panel is busy no sheet opens.
    picker->holdSave = true;
    openFromTree(QStringLiteral("logo.png"));
    scene.tap(QStringLiteral("mobile-code-save-preview"));
    ASSERT_TRUE(spinUntil([&] { return controller()->busy(); }));
    // The controller is called directly and awaited to its end, so a count of 0 means that no
    // sheet came up, not that it was late. The entry is dereferenced, so big.txt must be visible
    // in the tree.
    awaitTask(controller()->showEntryActionsNow(*session->visibleEntry(path(QStringLiteral("big.txt")))));
    EXPECT_EQ(OrvexModalHost::instance()->count(), 0);
    picker->holdSave = false;
    ASSERT_TRUE(spinUntil([&] { return !controller()->busy(); }));
}

TEST_F(MobileCodeFileOperations, DownloadsUpToSixtyFourMebibytes)
{
    // The steps are taken one by one so that both large files are in place before the session
    // starts, and no refresh is needed to list them.
    putProject();
    // 64 times 1,048,576 is 67,108,864, the largest download allowed. The next file has one byte
    // more.
    put(QStringLiteral("limit.bin"), QByteArray(67108864, 'L'));
    put(QStringLiteral("over.bin"), QByteArray(67108865, 'O'));
    startSession();
    ASSERT_TRUE(showSection());
    ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-code-panel")));

    moreOf(QStringLiteral("limit.bin"));
    ASSERT_TRUE(closeTop(QStringLiteral("download")));
    ASSERT_TRUE(settledWith(QStringLiteral("已保存“limit.bin”。")));
    ASSERT_EQ(picker->saved.size(), 1);
    EXPECT_EQ(picker->saved.first().first, QStringLiteral("limit.bin"));
    // The comparison sits inside EXPECT_TRUE so that a failure does not print two arrays of 64
    // MiB.
    EXPECT_TRUE(picker->saved.first().second == QByteArray(67108864, 'L'));
    picker->saved.clear();

    moreOf(QStringLiteral("over.bin"));
    ASSERT_TRUE(closeTop(QStringLiteral("download")));
    ASSERT_TRUE(spinUntil([&] { return status().contains(QStringLiteral("超过移动端单次下载上限")); }));
    // Both numbers read 64.0 because one extra byte disappears in rounding to one decimal.
    EXPECT_EQ(status(), QStringLiteral("文件大小为 64.0 MB，超过移动端单次下载上限 64.0 MB。"));
    EXPECT_TRUE(controller()->statusIsError());
    // The refusal comes before the picker has been given anything to save.
    EXPECT_TRUE(picker->saved.isEmpty());

    picker->save = false;
    moreOf(QStringLiteral("big.txt"));
    ASSERT_TRUE(closeTop(QStringLiteral("download")));
    EXPECT_TRUE(settledWith(QStringLiteral("已取消保存。")));
}

TEST_F(MobileCodeFileOperations, CopyAndMoveKeepToTheirRulesAndNames)
{
    showProject();
    expand(QStringLiteral("src"));
    // A copy into the file's own folder keeps both.
    moreOf(QStringLiteral("src/main.py"));
    ASSERT_TRUE(closeTop(QStringLiteral("copy")));
    // The picker lists its folder from the device, so its buttons are looked at only after the
    // listing has arrived.
    ASSERT_TRUE(spinUntil([&] { return pickerListed(); }, 20000));
    EXPECT_TRUE(scene.isEnabled(QStringLiteral("mobile-code-picker-confirm")));
    scene.tap(QStringLiteral("mobile-code-picker-confirm"));
    // The number goes before the extension, and the status names the copy as it was actually
    // stored.
    ASSERT_TRUE(settledWith(QStringLiteral("目标已有同名项目，已复制为“main (1).py”。")));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("src/main (1).py"))));

    // Moving it there is refused by the picker.
    moreOf(QStringLiteral("src/main.py"));
    ASSERT_TRUE(closeTop(QStringLiteral("move")));
    ASSERT_TRUE(spinUntil([&] { return pickerListed(); }, 20000));
    EXPECT_EQ(scene.texts(QStringLiteral("mobile-code-picker-description")),
              QStringList{QStringLiteral("该文件已经位于此处，请选择其它文件夹。")});
    // Copying into the file's own folder was allowed above, while moving there would change
    // nothing, so only the move is blocked.
    EXPECT_FALSE(scene.isEnabled(QStringLiteral("mobile-code-picker-confirm")));
    // One step up is the project's root, which has no main.py yet. The move therefore keeps the
    // name without a number.
    scene.tap(QStringLiteral("mobile-code-picker-up"));
    ASSERT_TRUE(spinUntil([&] { return scene.isEnabled(QStringLiteral("mobile-code-picker-confirm")); }, 20000));
    scene.tap(QStringLiteral("mobile-code-picker-confirm"));
    ASSERT_TRUE(settledWith(QStringLiteral("已完成移动。")));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("main.py"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("src/main.py"))));

    // A folder never goes into itself or below it.
    moreOf(QStringLiteral("src"));
    ASSERT_TRUE(closeTop(QStringLiteral("copy")));
    ASSERT_TRUE(spinUntil([&] { return pickerListed(); }, 20000));
    // The picker starts where src itself is listed. Tapping its row enters it, which makes the
    // folder its own target.
    scene.tap(QStringLiteral("mobile-code-picker-folder-src"));
    ASSERT_TRUE(spinUntil([&] {
        return scene.texts(QStringLiteral("mobile-code-picker-description")) ==
               QStringList{QStringLiteral("不能选择原位置、当前文件夹或它自身内部的文件夹。")};
    }, 20000));
    EXPECT_FALSE(scene.isEnabled(QStringLiteral("mobile-code-picker-confirm")));
    ASSERT_TRUE(closeTop(QVariant()));
}

TEST_F(MobileCodeFileOperations, RenameAndDeleteAskFirst)
{
    showProject();
    moreOf(QStringLiteral("big.txt"));
    ASSERT_TRUE(closeTop(QStringLiteral("rename")));
    QQuickItem *field = nullptr;
    // The field is kept from the same lookup that ends the wait, so it is not null when its
    // property is read.
    ASSERT_TRUE(spinUntil([&] { return (field = scene.shown(QStringLiteral("mobile-code-name-field"))) != nullptr; }));
    // The whole name is selected, extension included, so typing replaces all of it.
    EXPECT_EQ(field->property("selectedText").toString(), QStringLiteral("big.txt"));
    // Outer blanks are trimmed, which leaves the old name. That counts as no change and gives no
    // message.
    ASSERT_TRUE(closeTop(QStringLiteral(" big.txt ")));
    QTest::qWait(200);
    EXPECT_EQ(controller()->message(), QString());
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("big.txt"))));

    moreOf(QStringLiteral("big.txt"));
    ASSERT_TRUE(closeTop(QStringLiteral("rename")));
    ASSERT_TRUE(closeTop(QStringLiteral("  ")));
    // Unlike a blank name for a new file or folder, which is passed over in silence, a blank new
    // name is reported.
    ASSERT_TRUE(spinUntil([&] { return status() == QStringLiteral("请输入有效的名称。"); }, 20000));

    moreOf(QStringLiteral("big.txt"));
    ASSERT_TRUE(closeTop(QStringLiteral("rename")));
    ASSERT_TRUE(closeTop(QStringLiteral("large.txt ")));
    ASSERT_TRUE(settledWith(QStringLiteral("已重命名为“large.txt”。")));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("large.txt"))));

    moreOf(QStringLiteral("src"));
    ASSERT_TRUE(closeTop(QStringLiteral("delete")));
    QStringList texts = topTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("删除“src”？")));
    EXPECT_TRUE(texts.contains(QStringLiteral("文件夹中的所有内容都会从设备上永久删除，此操作无法撤销。")));
    // Dismissing the question must leave the folder in place. Only an answer of true deletes, as
    // in the case below.
    ASSERT_TRUE(closeTop(QVariant()));
    QTest::qWait(200);
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("src"))).isDir());

    moreOf(QStringLiteral("large.txt"));
    ASSERT_TRUE(closeTop(QStringLiteral("delete")));
    // The question is worded by kind: a file's text does not speak of contents, as a folder's
    // does.
    EXPECT_TRUE(topTexts().contains(QStringLiteral("文件会从设备上永久删除，此操作无法撤销。")));
    ASSERT_TRUE(closeTop(true));
    ASSERT_TRUE(settledWith(QStringLiteral("已删除“large.txt”。")));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("large.txt"))));
}

TEST_F(MobileCodeFileOperations, ImportsIntoTheRootWithinItsLimitAndAsksForTakenNames)
{
    showProject();
    auto opened = std::make_shared<int>(0);
    const auto importFile = [&](const MobilePickedFile &file) {
        // The picked file is set before the menu is answered, because choosing the import is what
        // asks the picker for it.
        picker->picked = file;
        scene.tap(QStringLiteral("mobile-code-create"));
        // A failed ASSERT in a lambda returns from the lambda only. The test goes on and fails
        // again at its next wait.
        ASSERT_TRUE(closeTop(QStringLiteral("import")));
    };

    // This is 128 times 1,048,576 plus one byte. As with downloads, the rounded size and the limit
    // read the same.
    importFile(sparseFile(QStringLiteral("over.img"), 134217729, opened));
    ASSERT_TRUE(spinUntil([&] { return status().contains(QStringLiteral("超过移动端单文件上传上限")); }));
    EXPECT_EQ(status(), QStringLiteral("文件大小为 128.0 MB，超过移动端单文件上传上限 128.0 MB。"));
    // The stated size is enough to refuse the file, so its source is never opened.
    EXPECT_EQ(*opened, 0);

    // A name may arrive as a whole path with backslashes. Only the last part, limit.img, is used,
    // and the size is exactly at the limit.
    importFile(sparseFile(QStringLiteral("C:\\Users\\me\\limit.img"), 134217728, opened));
    ASSERT_TRUE(settledWith(QStringLiteral("已导入“limit.img”。")));
    EXPECT_EQ(QFileInfo(path(QStringLiteral("limit.img"))).size(), 134217728);

    // Each of these leaves no usable name: blanks trim to nothing, "." is the folder itself, and
    // the last part of "a/.." is its parent.
    for (const QString &bad : {QStringLiteral("  "), QStringLiteral("."), QStringLiteral("a/..")}) {
        importFile(sparseFile(bad, 1, opened));
        ASSERT_TRUE(spinUntil([&] { return status() == QStringLiteral("无法使用所选文件名称。"); })) << bad.toStdString();
        EXPECT_TRUE(controller()->statusIsError());
        // Every round expects the same text, so the status is cleared first. Otherwise the next
        // wait would pass on the message of the round before.
        controller()->dismissStatus();
    }

    // A folder of that name: only keeping both, under a free name.
    importFile(sparseFile(QStringLiteral("src"), 3, opened));
    QStringList texts = topTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("保留两份")));
    EXPECT_FALSE(texts.contains(QStringLiteral("替换")));
    ASSERT_TRUE(closeTop(QStringLiteral("keepBoth")));
    // A name without an extension gets its number at the end.
    ASSERT_TRUE(settledWith(QStringLiteral("已有同名项目，文件已导入为“src (1)”。")));

    // A file of that name may be replaced.
    importFile(sparseFile(QStringLiteral("big.txt"), 5, opened));
    EXPECT_TRUE(topTexts().contains(QStringLiteral("替换")));
    ASSERT_TRUE(closeTop(QStringLiteral("replace")));
    ASSERT_TRUE(settledWith(QStringLiteral("已替换设备上的“big.txt”。")));
    // The 5 bytes take the place of the former 4 MiB, so the file was replaced and not partly
    // overwritten.
    EXPECT_EQ(QFileInfo(path(QStringLiteral("big.txt"))).size(), 5);

    // Cancelling the question sends nothing and frees the toolbar.
    const int before = *opened;
    importFile(sparseFile(QStringLiteral("logo.png"), 5, opened));
    ASSERT_TRUE(closeTop(QVariant()));
    ASSERT_TRUE(spinUntil([&] { return !controller()->busy() && !controller()->toolbarBusy(); }));
    EXPECT_EQ(*opened, before);
    EXPECT_EQ(controller()->message(), QString());
    // The source was never opened, and the file on the device must still have its old bytes.
    EXPECT_EQ(read(QStringLiteral("logo.png")), pngBytes());

    // A picker that fails: its workspace message, else the transfer text.
    picker->failure = std::make_exception_ptr(CodeWorkspaceException(QStringLiteral("相册不可用。")));
    scene.tap(QStringLiteral("mobile-code-create"));
    ASSERT_TRUE(closeTop(QStringLiteral("import")));
    ASSERT_TRUE(spinUntil([&] { return status() == QStringLiteral("相册不可用。"); }));
    // Only the workspace's own exception type has its message shown. Any other failure of the
    // picker falls back to the general transfer text.
    picker->failure = std::make_exception_ptr(std::runtime_error("gone"));
    scene.tap(QStringLiteral("mobile-code-create"));
    ASSERT_TRUE(closeTop(QStringLiteral("import")));
    ASSERT_TRUE(spinUntil([&] { return status() == MobileCodePanelController::kTransferFailedText; }));
    picker->failure = nullptr;
}

} // namespace
