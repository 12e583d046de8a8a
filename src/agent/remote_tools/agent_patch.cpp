/*
 * Turns patch text into a list of file changes and touches no files itself. parseAgentPatch
 * normalizes line ends and chooses between two parsers, one for unified diffs and one for the "***
 * Begin Patch" envelope. Both cut the text into one block per file, clean the path with cleanPath
 * and pass the blocks of changed files to parseHunks. An error is thrown out of the whole parse,
 * so the changes gathered up to then are discarded.
 */
#include "agent/remote_tools/agent_patch.h"

#include "agent/records/agent_format_exception.h"

#include <QStringList>

namespace {

const QString kBeginPatch = QStringLiteral("*** Begin Patch");

// Every line gets its newline, the last included: "a" and "b" give "a\nb\n". No lines give empty
// text, so a hunk that only removes lines takes their newlines away too.
QString joinLines(const QStringList &lines)
{
    if (lines.isEmpty())
        return {};
    return lines.join(u'\n') + u'\n';
}

QString cleanPath(const QString &raw)
{
    // At most one "a/" or "b/" prefix is removed, so "a/b/x" becomes "b/x".
    QString path = raw.trimmed();
    if (path.startsWith(QStringLiteral("a/")) || path.startsWith(QStringLiteral("b/")))
        path.remove(0, 2);
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        throw AgentFormatException(QStringLiteral("补丁文件路径无效。"));
    path.replace(u'\\', u'/');
    return path;
}

QString trimmedEnd(const QString &line)
{
    qsizetype end = line.size();
    while (end > 0 && line.at(end - 1).isSpace())
        --end;
    return line.left(end);
}

// Hunks of one file: every "@@" section becomes a pair of old and new text.
QList<AgentPatchChange> parseHunks(const QStringList &lines, const QString &path)
{
    QList<AgentPatchChange> changes;
    QStringList oldLines;
    QStringList newLines;
    bool inHunk = false;
    const auto closeHunk = [&] {
        // A section without context or removed lines yields no change, as there would be no old
        // text to find in the file.
        if (inHunk && !oldLines.isEmpty())
            changes.append({path, joinLines(oldLines), joinLines(newLines), false, false});
        oldLines.clear();
        newLines.clear();
    };
    for (const QString &line : lines) {
        if (line.startsWith(QStringLiteral("@@"))) {
            closeHunk();
            inHunk = true;
            continue;
        }
        // Lines before the first "@@", such as index headers, belong to no hunk.
        if (!inHunk || line.startsWith(QStringLiteral("\\ No newline")))
            continue;
        // A context line goes to both sides, so the old text can be matched and the new text keeps
        // it: " x", "-y", "+z" give "x\ny\n" and "x\nz\n".
        if (line.startsWith(u' ')) {
            oldLines.append(line.mid(1));
            newLines.append(line.mid(1));
        } else if (line.startsWith(u'-')) {
            oldLines.append(line.mid(1));
        } else if (line.startsWith(u'+')) {
            newLines.append(line.mid(1));
        }
    }
    closeHunk();
    if (changes.isEmpty())
        throw AgentFormatException(QStringLiteral("文件 %1 没有可应用的补丁块。").arg(path));
    return changes;
}

// The path of a "--- " or "+++ " header; nothing for /dev/null.
std::optional<QString> headerPath(const QString &line)
{
    // Both markers are four characters long. Whatever follows a tab is dropped, so "--- a/x.txt",
    // a tab and a time stamp give "x.txt".
    QString value = line.mid(4).trimmed();
    const qsizetype tab = value.indexOf(u'\t');
    if (tab >= 0)
        value = value.left(tab);
    value = value.trimmed();
    // Checked before cleanPath, so that the marker for a missing side is not taken for a file
    // path.
    if (value == QStringLiteral("/dev/null"))
        return std::nullopt;
    return cleanPath(value);
}

QList<AgentPatchChange> parseUnifiedPatch(const QString &text)
{
    const QStringList lines = text.split(u'\n');
    QList<AgentPatchChange> changes;
    qsizetype index = 0;
    while (index < lines.size()) {
        if (!lines[index].startsWith(QStringLiteral("--- "))) {
            ++index;
            continue;
        }
        // A missing old path means a new file and a missing new path a deletion. With both
        // present, the change is filed under the new path and the old one is not used.
        const std::optional<QString> oldPath = headerPath(lines[index]);
        if (index + 1 >= lines.size() || !lines[index + 1].startsWith(QStringLiteral("+++ ")))
            throw AgentFormatException(QStringLiteral("统一补丁缺少 +++ 文件头。"));
        const std::optional<QString> newPath = headerPath(lines[index + 1]);
        index += 2;
        QStringList body;
        while (index < lines.size() && !lines[index].startsWith(QStringLiteral("--- ")))
            body.append(lines[index++]);
        if (!oldPath && !newPath)
            throw AgentFormatException(QStringLiteral("补丁缺少文件路径。"));
        if (!newPath) {
            changes.append({*oldPath, std::nullopt, std::nullopt, false, true});
        } else if (!oldPath) {
            QStringList added;
            // Only "+" lines make up a new file; "@@" headers and other lines are left out.
            for (const QString &line : body) {
                if (line.startsWith(u'+'))
                    added.append(line.mid(1));
            }
            changes.append({*newPath, std::nullopt, joinLines(added), true, false});
        } else {
            changes.append(parseHunks(body, *newPath));
        }
    }
    if (changes.isEmpty())
        throw AgentFormatException(QStringLiteral("补丁没有文件变更。"));
    return changes;
}

QList<AgentPatchChange> parseEnvelopePatch(const QString &text)
{
    const QStringList lines = text.split(u'\n');
    // The marker must fill a whole line here, while parseAgentPatch chooses this parser as soon as
    // the text contains it anywhere.
    const qsizetype begin = lines.indexOf(kBeginPatch);
    if (begin < 0)
        throw AgentFormatException(QStringLiteral("补丁缺少 *** Begin Patch。"));
    QList<AgentPatchChange> changes;
    // The raw lines of a block: up to the next line starting with "*** ".
    const auto blockAfter = [&](qsizetype &index) {
        QStringList block;
        while (index < lines.size() && !lines[index].startsWith(QStringLiteral("*** ")))
            block.append(lines[index++]);
        return block;
    };
    const QString addFile = QStringLiteral("*** Add File: ");
    const QString deleteFile = QStringLiteral("*** Delete File: ");
    const QString updateFile = QStringLiteral("*** Update File: ");
    // blockAfter moves index by reference and stops on the next "*** " line without consuming it,
    // so this loop reads that line as the next header. Lines that match no header are passed over.
    qsizetype index = begin + 1;
    while (index < lines.size()) {
        const QString line = trimmedEnd(lines[index]);
        ++index;
        if (line == QStringLiteral("*** End Patch"))
            break;
        if (line.startsWith(addFile)) {
            const QString path = cleanPath(line.mid(addFile.size()));
            QStringList content = blockAfter(index);
            // The leading "+" is optional here: a line without one is kept as it stands.
            for (QString &contentLine : content) {
                if (contentLine.startsWith(u'+'))
                    contentLine.remove(0, 1);
            }
            changes.append({path, std::nullopt, joinLines(content), true, false});
        } else if (line.startsWith(deleteFile)) {
            changes.append({cleanPath(line.mid(deleteFile.size())), std::nullopt, std::nullopt, false, true});
        } else if (line.startsWith(updateFile)) {
            const QString path = cleanPath(line.mid(updateFile.size()));
            changes.append(parseHunks(blockAfter(index), path));
        }
    }
    if (changes.isEmpty())
        throw AgentFormatException(QStringLiteral("补丁没有文件变更。"));
    return changes;
}

} // namespace

QList<AgentPatchChange> parseAgentPatch(const QString &text)
{
    QString normalized = text;
    // Done before the choice of parser, because both split at "\n" and compare lines that must not
    // end in a carriage return.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (normalized.contains(kBeginPatch))
        return parseEnvelopePatch(normalized);
    return parseUnifiedPatch(normalized);
}
