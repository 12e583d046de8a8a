/*
 * Turns a flat list of file paths into the rows of a folder tree, in two stages. The first scans
 * the paths once, takes the folders from their slashes and stores sub-folders and file positions
 * by parent path, with the empty string as the root. The second walks that index depth first and
 * goes below a folder only when its path is in the expanded set, so opening or closing one needs
 * no new scan. Two helpers beside them judge by name whether a file is text and format a byte
 * count.
 */
#include "agent/panel/agent_workspace_tree.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

// Appends in display order, so a folder's row stands directly before the rows inside it. An
// expanded folder under a closed one is not reached, but its path stays in the set and it shows
// open again once its parent opens.
void walkWorkspaceFolder(const AgentWorkspaceTreeIndex &index, const QSet<QString> &expanded, const QString &folder,
                         int depth, QList<AgentWorkspaceTreeRow> &rows)
{
    // value() gives an empty list for a folder without sub-folders, which ends the recursion
    // there.
    for (const QString &child : index.folders.value(folder)) {
        rows.append(AgentWorkspaceTreeRow{child, child.section(QLatin1Char('/'), -1), depth, true, 0});
        if (expanded.contains(child))
            walkWorkspaceFolder(index, expanded, child, depth + 1, rows);
    }
    for (qsizetype position : index.filesOfFolder.value(folder)) {
        // The stored positions count into index.files, so that list must keep the order it was
        // indexed in.
        const AgentWorkspaceFile &file = index.files[position];
        rows.append(AgentWorkspaceTreeRow{file.path, file.path.section(QLatin1Char('/'), -1), depth, false, file.size});
    }
}

} // namespace

// Example: "src/app/main.c" at position 0 puts "src" under the root, "src/app" under "src", and
// position 0 into the files of "src/app".
AgentWorkspaceTreeIndex agentWorkspaceTreeIndex(QList<AgentWorkspaceFile> files)
{
    AgentWorkspaceTreeIndex index;
    // Sets, because files in the same folder name it again and again and it must give one row.
    QHash<QString, QSet<QString>> folders;
    for (qsizetype position = 0; position < files.size(); ++position) {
        const QString &path = files[position].path;
        QString parent;
        qsizetype slash = path.indexOf(QLatin1Char('/'));
        // Each slash ends one more ancestor: the path up to it is entered under the previous
        // ancestor and becomes the parent for the next round.
        while (slash >= 0) {
            QString folder = path.left(slash);
            folders[parent].insert(folder);
            parent = std::move(folder);
            slash = path.indexOf(QLatin1Char('/'), slash + 1);
        }
        // The parent is now the file's own folder, or still empty for a path without a slash,
        // which puts the file in the root.
        index.filesOfFolder[parent].append(position);
    }
    for (auto folder = folders.cbegin(); folder != folders.cend(); ++folder) {
        QList<QString> children = folder.value().values();
        // A QSet has no defined order; without the sort, folders could change places between two
        // loads of the same listing.
        std::sort(children.begin(), children.end());
        index.folders.insert(folder.key(), std::move(children));
    }
    // Moved only now, since the loop above reads the paths from it.
    index.files = std::move(files);
    return index;
}

QList<AgentWorkspaceTreeRow> agentWorkspaceTreeRowsOfIndex(const AgentWorkspaceTreeIndex &index,
                                                           const QSet<QString> &expanded)
{
    QList<AgentWorkspaceTreeRow> rows;
    // The root gets no row of its own; what it holds starts at depth 0.
    walkWorkspaceFolder(index, expanded, QString(), 0, rows);
    return rows;
}

QList<AgentWorkspaceTreeRow> agentWorkspaceTreeRows(const QList<AgentWorkspaceFile> &files,
                                                    const QSet<QString> &expanded)
{
    return agentWorkspaceTreeRowsOfIndex(agentWorkspaceTreeIndex(files), expanded);
}

// Expects the bare name, not a path, and ignores case: "Makefile" matches as a whole name,
// "MAIN.CPP" by its extension.
bool agentWorkspaceIsTextFile(const QString &name)
{
    static const QSet<QString> names{QStringLiteral("sdkconfig"),     QStringLiteral("makefile"),
                                     QStringLiteral("kconfig"),       QStringLiteral("kconfig.projbuild"),
                                     QStringLiteral("dockerfile"),    QStringLiteral(".gitignore"),
                                     QStringLiteral(".gitattributes"), QStringLiteral(".clang-format"),
                                     QStringLiteral(".editorconfig")};
    static const QSet<QString> extensions{
        QStringLiteral("c"),     QStringLiteral("h"),        QStringLiteral("cpp"),        QStringLiteral("hpp"),
        QStringLiteral("cc"),    QStringLiteral("hh"),       QStringLiteral("cxx"),        QStringLiteral("ino"),
        QStringLiteral("pde"),   QStringLiteral("py"),       QStringLiteral("rs"),         QStringLiteral("go"),
        QStringLiteral("md"),    QStringLiteral("txt"),      QStringLiteral("json"),       QStringLiteral("yaml"),
        QStringLiteral("yml"),   QStringLiteral("lock"),     QStringLiteral("csv"),        QStringLiteral("tsv"),
        QStringLiteral("ini"),   QStringLiteral("cfg"),      QStringLiteral("conf"),       QStringLiteral("toml"),
        QStringLiteral("ld"),    QStringLiteral("s"),        QStringLiteral("asm"),        QStringLiteral("html"),
        QStringLiteral("htm"),   QStringLiteral("js"),       QStringLiteral("ts"),         QStringLiteral("css"),
        QStringLiteral("dart"),  QStringLiteral("xml"),      QStringLiteral("properties"), QStringLiteral("sh"),
        QStringLiteral("bash"),  QStringLiteral("zsh"),      QStringLiteral("bat"),        QStringLiteral("ps1"),
        QStringLiteral("cmake"), QStringLiteral("defaults"), QStringLiteral("projbuild"),  QStringLiteral("proto"),
        QStringLiteral("log"),   QStringLiteral("svg"),      QStringLiteral("env"),        QStringLiteral("example"),
        QStringLiteral("tpl"),   QStringLiteral("template")};
    const QString lower = name.toLower();
    if (names.contains(lower))
        return true;
    const qsizetype dot = lower.lastIndexOf(QLatin1Char('.'));
    // No dot, or a dot at the very end, leaves no extension to look up. A leading dot does count:
    // ".env" is looked up as "env".
    if (dot < 0 || dot == lower.size() - 1)
        return false;
    // Only the part after the last dot decides, so "sdkconfig.defaults" is text and "data.json.gz"
    // is not.
    return extensions.contains(lower.mid(dot + 1));
}

// Units step by 1024: 1536 gives "1.5 KB", 10240 gives "10 KB". MB is the largest unit, so 2 GiB
// reads "2048.0 MB".
QString agentWorkspaceSizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < 1024 * 1024)
        return QString::number(double(bytes) / 1024, 'f', bytes < 10240 ? 1 : 0) + QStringLiteral(" KB");
    return QString::number(double(bytes) / (1024 * 1024), 'f', 1) + QStringLiteral(" MB");
}
