#include "agent/panel/agent_workspace_tree.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

struct WorkspaceFolderIndex {
    QHash<QString, QSet<QString>> folders;          // folder path -> child folder paths
    QHash<QString, QList<qsizetype>> filesOfFolder; // folder path -> file positions, listing order
};

void walkWorkspaceFolder(const QList<AgentWorkspaceFile> &files, const WorkspaceFolderIndex &index,
                         const QSet<QString> &expanded, const QString &folder, int depth,
                         QList<AgentWorkspaceTreeRow> &rows)
{
    QList<QString> children = index.folders.value(folder).values();
    std::sort(children.begin(), children.end());
    for (const QString &child : children) {
        rows.append(AgentWorkspaceTreeRow{child, child.section(QLatin1Char('/'), -1), depth, true, 0});
        if (expanded.contains(child))
            walkWorkspaceFolder(files, index, expanded, child, depth + 1, rows);
    }
    for (qsizetype position : index.filesOfFolder.value(folder)) {
        const AgentWorkspaceFile &file = files[position];
        rows.append(AgentWorkspaceTreeRow{file.path, file.path.section(QLatin1Char('/'), -1), depth, false, file.size});
    }
}

} // namespace

QList<AgentWorkspaceTreeRow> agentWorkspaceTreeRows(const QList<AgentWorkspaceFile> &files,
                                                    const QSet<QString> &expanded)
{
    WorkspaceFolderIndex index;
    for (qsizetype position = 0; position < files.size(); ++position) {
        const QString &path = files[position].path;
        QString parent;
        qsizetype slash = path.indexOf(QLatin1Char('/'));
        while (slash >= 0) {
            const QString folder = path.left(slash);
            index.folders[parent].insert(folder);
            parent = folder;
            slash = path.indexOf(QLatin1Char('/'), slash + 1);
        }
        index.filesOfFolder[parent].append(position);
    }
    QList<AgentWorkspaceTreeRow> rows;
    walkWorkspaceFolder(files, index, expanded, QString(), 0, rows);
    return rows;
}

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
    if (dot < 0 || dot == lower.size() - 1)
        return false;
    return extensions.contains(lower.mid(dot + 1));
}

QString agentWorkspaceSizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < 1024 * 1024)
        return QString::number(double(bytes) / 1024, 'f', bytes < 10240 ? 1 : 0) + QStringLiteral(" KB");
    return QString::number(double(bytes) / (1024 * 1024), 'f', 1) + QStringLiteral(" MB");
}
