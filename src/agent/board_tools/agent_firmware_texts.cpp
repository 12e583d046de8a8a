/*
 * Formats firmware records for the flash tool's description and finds the record that a name given
 * back to the tool means. Records are taken in the order given, and both the description and the
 * lookup count on newest first. A name is meant to be normalized before the lookup, which compares
 * it as it stands and with case.
 */
#include "agent/board_tools/agent_firmware_texts.h"

#include <QRegularExpression>
#include <QStringList>

namespace AgentFirmwareTexts {

QString bytes(qint64 size)
{
    if (size < 1024)
        return QString::number(size) + QStringLiteral(" 字节");
    if (size >= 1048576)
        return QString::number(double(size) / 1048576.0, 'f', 2) + QStringLiteral(" MB");
    // From 1024 up to 1048575 bytes: 1536 gives "1.5 KB", and the last value rounds to "1024.0 KB"
    // rather than moving on to MB.
    return QString::number(double(size) / 1024.0, 'f', 1) + QStringLiteral(" KB");
}

QString recordTime(const QDateTime &time)
{
    const QDateTime local = time.toLocalTime();
    return QStringLiteral("%1月%2日 %3:%4")
        .arg(local.date().month())
        .arg(local.date().day())
        .arg(local.time().hour(), 2, 10, QLatin1Char('0'))
        .arg(local.time().minute(), 2, 10, QLatin1Char('0'));
}

QString flashDescription(const QString &constantDescription, const QList<AgentFirmwareRecord> &records)
{
    constexpr int shown = 8;
    QStringList entries;
    // Labels are concatenated, not passed through arg(), so a "%1" inside a label stays as
    // written.
    for (const AgentFirmwareRecord &record : records.mid(0, shown))
        entries << QStringLiteral("「") + record.label + QStringLiteral("」（") + bytes(record.totalBytes)
                       + QStringLiteral(" · ") + recordTime(record.createdAt) + QStringLiteral("）");
    QString note;
    if (records.size() > shown)
        note = QStringLiteral("（仅列出最新 %1 条，共 %2 条；更早的固件同样可以用 name 指定烧录，完整列表见固件面板）")
                   .arg(shown)
                   .arg(records.size());
    return constantDescription + QStringLiteral("\n当前固件列表（新→旧）：") + entries.join(QStringLiteral("、")) + note
           + QStringLiteral("。用户要求重新烧录其中任何一条时，直接带 name 调用本工具（name 传固件名称本身，不要带「」）——"
                            "不要为此修改代码或重新编译。");
}

} // namespace AgentFirmwareTexts

QString agentNormalizedRecordName(const QString &name)
{
    QString text = name.trimmed();
    // Loops, so nested quotes go too: "「『 blink 』」" leaves " blink ", and the final trim removes
    // the spaces that were inside the quotes.
    while (text.startsWith(QStringLiteral("「")) || text.startsWith(QStringLiteral("『")))
        text.remove(0, 1);
    while (text.endsWith(QStringLiteral("」")) || text.endsWith(QStringLiteral("』")))
        text.chop(1);
    return text.trimmed();
}

std::optional<AgentFirmwareRecord> agentFirmwareRecordNamed(const QList<AgentFirmwareRecord> &records,
                                                            const QString &name)
{
    if (name.isEmpty()) {
        if (records.isEmpty())
            return std::nullopt;
        return records.first();
    }
    // The name is escaped, so the dot in "v1.0" matches only a dot. With the name "blink", the
    // label "blink 2" matches and "blink fast" does not.
    const QRegularExpression repeat(QStringLiteral("^") + QRegularExpression::escape(name) + QStringLiteral("\\s+\\d+$"));
    const std::function<bool(const QString &)> rules[] = {
        [&](const QString &label) { return label == name || repeat.match(label).hasMatch(); },
        [&](const QString &label) { return label.contains(name); },
        [&](const QString &label) { return !label.isEmpty() && name.contains(label); },
    };
    // Rules are the outer loop, so a stronger match on an old record beats a weaker one on a newer
    // record. Within one rule the first record in the list wins.
    for (const auto &rule : rules) {
        for (const AgentFirmwareRecord &record : records) {
            if (rule(record.label))
                return record;
        }
    }
    return std::nullopt;
}
