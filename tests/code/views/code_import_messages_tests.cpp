#include "code/views/import/code_import_messages.h"
#include "ui/controls/orvex_toast_tone.h"

#include <gtest/gtest.h>

namespace {

CodeWorkspaceImportSummary summaryOf(int files, int directories, int replaced, int merged, int nameAdjusted,
                                     int skipped, int failed, QStringList details = {})
{
    CodeWorkspaceImportSummary summary;
    summary.files = files;
    summary.directories = directories;
    summary.replaced = replaced;
    summary.merged = merged;
    summary.nameAdjusted = nameAdjusted;
    summary.skipped = skipped;
    summary.failed = failed;
    summary.details = details;
    return summary;
}

} // namespace

TEST(CodeImportMessages, ConflictsCountExistingAndRepeatedNamesOnce)
{
    EXPECT_TRUE(CodeImportMessages::conflicts({"a.txt"}, {"b.txt", "c.txt"}).isEmpty());
    // Two files of one name into an empty folder: one conflict.
    EXPECT_EQ(CodeImportMessages::conflicts({}, {"same.txt", "same.txt"}), QStringList{"same.txt"});
    EXPECT_EQ(CodeImportMessages::conflicts({"a", "b"}, {"b", "x", "a", "x", "b"}), (QStringList{"b", "x", "a"}));
    EXPECT_EQ(CodeImportMessages::conflictQuestion({"main.py"}), "“main.py”已存在。替换会更新同名文件，并合并同名文件夹。");
    EXPECT_EQ(CodeImportMessages::conflictQuestion({"a", "b", "c"}), "有 3 个同名项目。替换会更新同名文件，并合并同名文件夹。");
}

TEST(CodeImportMessages, SummaryTextAndTone)
{
    struct Case {
        CodeWorkspaceImportSummary summary;
        QString text;
        int tone;
    };
    const QList<Case> cases = {
        {summaryOf(0, 0, 0, 0, 0, 0, 0), "没有可上传的内容", OrvexToastTone::Neutral},
        {summaryOf(3, 1, 0, 0, 0, 0, 0), "已上传 3 个文件，处理 1 个文件夹。", OrvexToastTone::Success},
        {summaryOf(2, 2, 1, 1, 1, 1, 1, {"x：a", "y：b", "z：c"}),
         "已上传 2 个文件，处理 2 个文件夹，替换 1 项，合并 1 个文件夹，自动重命名 1 项，跳过 1 项，失败 1 项。\nx：a；y：b",
         OrvexToastTone::Warning},
        {summaryOf(0, 0, 0, 0, 0, 2, 0, {"big.bin：大小为 200 MB，超过 128 MB 上限", "link：已跳过符号链接"}),
         "跳过 2 项。\nbig.bin：大小为 200 MB，超过 128 MB 上限；link：已跳过符号链接", OrvexToastTone::Neutral},
        {summaryOf(0, 0, 0, 0, 0, 0, 1, {"a.txt：本机文件已不存在"}), "失败 1 项。\na.txt：本机文件已不存在",
         OrvexToastTone::Warning},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CodeImportMessages::summaryText(c.summary), c.text);
        EXPECT_EQ(CodeImportMessages::summaryTone(c.summary), c.tone) << c.text.toStdString();
    }
}
