/*
 * Sorts files into document kinds by extension and gives each kind a display label and a fixed
 * identifier. A path is cut to its base name, then to its last extension, which is looked up in a
 * table built once. No file is opened, so content never affects the result and an unlisted
 * extension falls back to text.
 */
#include "code/code_file_kind.h"

#include <QHash>

namespace {

const QHash<QString, CodeWorkspaceDocumentKind> &kindsByExtension()
{
    // Built on the first call and constant afterwards, so the returned reference stays valid for
    // later callers. Keys must be lower case and include the dot, because the lookup uses exactly
    // that form.
    static const QHash<QString, CodeWorkspaceDocumentKind> kinds = [] {
        QHash<QString, CodeWorkspaceDocumentKind> table;
        const auto add = [&table](CodeWorkspaceDocumentKind kind, std::initializer_list<const char *> extensions) {
            for (const char *extension : extensions)
                table.insert(QString::fromLatin1(extension), kind);
        };
        using Kind = CodeWorkspaceDocumentKind;
        add(Kind::rasterImage, {".png", ".jpg", ".jpeg", ".gif", ".webp", ".bmp"});
        add(Kind::svgImage, {".svg"});
        add(Kind::pdf, {".pdf"});
        add(Kind::office, {".docx", ".xlsx", ".pptx"});
        add(Kind::unsupported, {// audio and video
                                ".mp3", ".wav", ".ogg", ".m4a", ".aac", ".flac", ".webm",
                                // archives
                                ".zip", ".rar", ".7z", ".tar", ".gz", ".tgz", ".bz2", ".xz",
                                // older and open office formats
                                ".doc", ".xls", ".ppt", ".odt", ".ods", ".odp",
                                // databases
                                ".db", ".sqlite", ".sqlite3",
                                // executables and libraries
                                ".exe", ".dll", ".so", ".dylib", ".bin", ".class", ".jar"});
        return table;
    }();
    return kinds;
}

} // namespace

CodeWorkspaceDocumentKind codeDocumentKindForPath(const QString &path)
{
    // Cutting to the base name first keeps a dot in a folder from counting: "/a.d/Makefile" has no
    // extension.
    const QString baseName = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = baseName.lastIndexOf(u'.');
    if (dot <= 0)
        return CodeWorkspaceDocumentKind::text;
    // Only the last part decides: "logs.tar.GZ" looks up ".gz" and is unsupported. A name ending
    // in a dot looks up "." and is text.
    return kindsByExtension().value(baseName.mid(dot).toLower(), CodeWorkspaceDocumentKind::text);
}

QString codeDocumentKindLabel(CodeWorkspaceDocumentKind kind)
{
    switch (kind) {
    case CodeWorkspaceDocumentKind::text:
        return QStringLiteral("文本");
    case CodeWorkspaceDocumentKind::rasterImage:
    case CodeWorkspaceDocumentKind::svgImage:
        return QStringLiteral("图片");
    case CodeWorkspaceDocumentKind::pdf:
        return QStringLiteral("PDF");
    case CodeWorkspaceDocumentKind::office:
        return QStringLiteral("Office 文档");
    case CodeWorkspaceDocumentKind::unsupported:
        // Leaves the switch for the fallback label below, which a value outside the enum would get
        // too.
        break;
    }
    return QStringLiteral("外部文件");
}

QString codeDocumentKindName(CodeWorkspaceDocumentKind kind)
{
    switch (kind) {
    case CodeWorkspaceDocumentKind::text: return QStringLiteral("text");
    case CodeWorkspaceDocumentKind::rasterImage: return QStringLiteral("rasterImage");
    case CodeWorkspaceDocumentKind::svgImage: return QStringLiteral("svgImage");
    case CodeWorkspaceDocumentKind::pdf: return QStringLiteral("pdf");
    case CodeWorkspaceDocumentKind::office: return QStringLiteral("office");
    case CodeWorkspaceDocumentKind::unsupported: return QStringLiteral("unsupported");
    }
    // Reached only by a value outside the enum, since each enumerator returns above.
    return QString();
}
