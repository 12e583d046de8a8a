/*
 * Runs the attachment picker against a scripted dialog, from the limit check before the dialog
 * opens to the attachments and the notice that come back. A test fills the dialog's chosen list,
 * calls pick() with the attachments the message already has, and compares the result. The fixture
 * and the picker share the dialog object, so a test can change the answer between calls and see
 * how often it was opened. Real files live in a temporary folder of each test.
 */
#include "agent/attachments/system_agent_attachment_picker.h"

#include "support/await_task.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A file dialog that answers with files chosen beforehand, or as cancelled.
class FakeFileOpenDialog : public AgentFileOpenDialog {
public:
    // Name, path and, if already delivered, contents of each file; left empty it stands for a
    // cancelled dialog.
    QList<AgentPickedFile> chosen;
    int opened = 0;
    QStringList filter;

    // Answers with a copy, so chosen stays in place and a second call gives the same files.
    QCoro::Task<QList<AgentPickedFile>> open(QStringList extensions) override
    {
        ++opened;
        filter = extensions;
        co_return QList<AgentPickedFile>(chosen);
    }
};

AgentAttachment existingText()
{
    AgentAttachment item;
    item.name = QStringLiteral("old.txt");
    return item;
}

} // namespace

class SystemAgentAttachmentPickerTest : public ::testing::Test {
protected:
    // Declared before picker, which is built from it: members are initialised in this order.
    std::shared_ptr<FakeFileOpenDialog> dialog = std::make_shared<FakeFileOpenDialog>();
    SystemAgentAttachmentPicker picker{dialog};
    QTemporaryDir dir;

    // The file is closed when the function returns, so its contents are on disk before the caller
    // uses the path.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }

    AgentAttachmentPickResult pick(const QList<AgentAttachment> &existing = {})
    {
        return awaitTask(picker.pick(existing));
    }
};

TEST_F(SystemAgentAttachmentPickerTest, CancelledDialogGivesNothing)
{
    const AgentAttachmentPickResult result = pick();
    EXPECT_EQ(dialog->opened, 1);
    EXPECT_EQ(dialog->filter, agentAttachmentExtensions());
    EXPECT_TRUE(result.attachments.isEmpty());
    // Cancelling is no error: there is no notice at all, not an empty one.
    EXPECT_EQ(result.notice, std::nullopt);
}

TEST_F(SystemAgentAttachmentPickerTest, FullMessageDoesNotOpenTheDialog)
{
    // Eight existing attachments fill the message, so the limit must be checked before the user is
    // asked.
    const AgentAttachmentPickResult result = pick(QList<AgentAttachment>(8, existingText()));
    EXPECT_EQ(dialog->opened, 0);
    EXPECT_EQ(result.notice, QStringLiteral("最多添加 8 个附件。"));
}

// Delivered contents win over the path; files read from disk; an unreadable file is
// named in the notice, ahead of the reader's own notices.
TEST_F(SystemAgentAttachmentPickerTest, ChosenFilesAreReadAndPassedOn)
{
    // The first row's disk contents differ from the delivered ones, to show which were used.
    // gone.txt is never created, and nowhere.txt has neither path nor contents.
    dialog->chosen = {
        {QStringLiteral("delivered.txt"), writeFile(QStringLiteral("delivered.txt"), "on disk"), QByteArray("delivered")},
        {QStringLiteral("disk.md"), writeFile(QStringLiteral("disk.md"), "# 标题"), std::nullopt},
        {QStringLiteral("gone.txt"), dir.filePath(QStringLiteral("gone.txt")), std::nullopt},
        {QStringLiteral("nowhere.txt"), QString(), std::nullopt},
        {QStringLiteral("tool.exe"), writeFile(QStringLiteral("tool.exe"), "MZ"), std::nullopt},
    };
    const AgentAttachmentPickResult result = pick({existingText()});
    ASSERT_EQ(result.attachments.size(), 2);
    EXPECT_EQ(result.attachments[0].text, QStringLiteral("delivered"));
    EXPECT_EQ(result.attachments[1].name, QStringLiteral("disk.md"));
    EXPECT_EQ(result.attachments[1].text, QStringLiteral("# 标题"));
    // The number goes on from the existing attachments: one existing plus index 1 gives 2.
    EXPECT_TRUE(result.attachments[1].id.endsWith(QStringLiteral("-2")));
    // Three files fail, but only the first failure is reported.
    EXPECT_EQ(result.notice, QStringLiteral("gone.txt 读取失败。"));

    // Alone, the same file brings up the notice that the read failure hid before.
    dialog->chosen = {{QStringLiteral("tool.exe"), dir.filePath(QStringLiteral("tool.exe")), std::nullopt}};
    EXPECT_EQ(pick().notice, QStringLiteral("tool.exe 的文件类型暂不支持。"));
}

// A huge file is not loaded whole, yet still gets its size notice.
TEST_F(SystemAgentAttachmentPickerTest, LargeFilesKeepTheirSizeNotice)
{
    QFile big(dir.filePath(QStringLiteral("huge.pdf")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // 3 GiB; the cast comes before the shift because the result doesn't fit in an int.
    ASSERT_TRUE(big.resize(qint64(3) << 30));
    big.close();
    const std::optional<QByteArray> bytes = awaitTask(
        SystemAgentAttachmentPicker::readBytes({QStringLiteral("huge.pdf"), big.fileName(), std::nullopt}));
    ASSERT_TRUE(bytes);
    // One byte past the largest accepted size is enough for the reader to see that the file is too
    // big.
    EXPECT_EQ(bytes->size(), AgentAttachmentReader::kLargestAccepted + 1);

    dialog->chosen = {{QStringLiteral("huge.pdf"), big.fileName(), std::nullopt}};
    EXPECT_EQ(pick().notice, QStringLiteral("huge.pdf PDF 超过 20 MB。"));
}
