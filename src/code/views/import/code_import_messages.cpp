/*
 * Plain functions over name lists and an import summary, with no state between calls. conflicts
 * finds the names that conflictQuestion then words, while summaryText and summaryTone read the
 * same counts once an import has ended.
 */
#include "code/views/import/code_import_messages.h"

#include "ui/controls/orvex_toast_tone.h"

#include <QSet>

#include <utility>

namespace CodeImportMessages {

QStringList conflicts(const QStringList &existing, const QStringList &incoming)
{
    const QSet<QString> present(existing.begin(), existing.end());
    QStringList found;
    for (const QString &name : incoming) {
        // With "a" in the destination and "b", "b", "a" incoming, the result is "b", "a": "b"
        // clashes with itself, and the last test lists it once.
        if ((present.contains(name) || incoming.count(name) > 1) && !found.contains(name))
            found.append(name);
    }
    return found;
}

QString conflictQuestion(const QStringList &conflicts)
{
    const QString consequence = QStringLiteral("替换会更新同名文件，并合并同名文件夹。");
    // One name is quoted; several are only counted. The list must not be empty.
    if (conflicts.size() == 1)
        return QStringLiteral("“") + conflicts.first() + QStringLiteral("”已存在。") + consequence;
    return QStringLiteral("有 ") + QString::number(conflicts.size()) + QStringLiteral(" 个同名项目。") + consequence;
}

QString summaryText(const CodeWorkspaceImportSummary &summary)
{
    const std::pair<int, std::pair<const char16_t *, const char16_t *>> parts[] = {
        {summary.files, {u"已上传 ", u" 个文件"}},
        {summary.directories, {u"处理 ", u" 个文件夹"}},
        {summary.replaced, {u"替换 ", u" 项"}},
        {summary.merged, {u"合并 ", u" 个文件夹"}},
        {summary.nameAdjusted, {u"自动重命名 ", u" 项"}},
        {summary.skipped, {u"跳过 ", u" 项"}},
        {summary.failed, {u"失败 ", u" 项"}},
    };
    QStringList shown;
    // Zero counts are dropped and the rest keep the table's order: 3 files and 1 skipped give "已上传
    // 3 个文件，跳过 1 项。".
    for (const auto &[count, words] : parts) {
        if (count > 0)
            shown.append(QString::fromUtf16(words.first) + QString::number(count) + QString::fromUtf16(words.second));
    }
    QString text = shown.isEmpty() ? QStringLiteral("没有可上传的内容") : shown.join(QStringLiteral("，")) + QStringLiteral("。");
    // At most the first two details are shown, on a second line.
    if (!summary.details.isEmpty())
        text += u'\n' + summary.details.mid(0, 2).join(QStringLiteral("；"));
    return text;
}

int summaryTone(const CodeWorkspaceImportSummary &summary)
{
    // Tested first, so 3 uploaded files and 1 failure still give a warning; skipped items alone
    // stay neutral.
    if (summary.failed > 0)
        return OrvexToastTone::Warning;
    if (summary.files + summary.directories > 0)
        return OrvexToastTone::Success;
    return OrvexToastTone::Neutral;
}

} // namespace CodeImportMessages
