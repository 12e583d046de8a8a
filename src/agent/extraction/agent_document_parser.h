#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace pugi {
class xml_document;
class xml_node;
} // namespace pugi
class AgentZipArchive;

// Plain text of a Word, PowerPoint or Excel (Office Open XML) document for the model.
// Stateless and synchronous; safe to call from any thread at the same time.
class AgentDocumentParser {
public:
    static constexpr qint64 kMaxBytes = 20971520;
    static constexpr qint64 kMaxExpandedBytes = 41943040;
    static constexpr qsizetype kMaxChars = 262144;
    // The spreadsheet format's last column is XFD; cells beyond it are ignored so a
    // forged reference cannot make a row of unbounded width.
    static constexpr int kMaxColumns = 16384;

    // Throws AgentFormatException with a complete user-facing message.
    QString extract(const QByteArray &bytes, const QString &name) const;

    // The lower-cased extension of the last path element ("" when it has none; a name
    // whose only dot is its first character has none).
    static QString extensionOf(const QString &name);
    // A0 → 0, Z1 → 25, AA → 26, XFD → 16383; none without leading letters or beyond
    // the last column.
    static std::optional<int> columnIndex(const QString &reference);

private:
    static QString extractDocx(const AgentZipArchive &archive);
    static QString extractPptx(const AgentZipArchive &archive);
    static QString extractXlsx(const AgentZipArchive &archive);
    static QStringList sharedStrings(const AgentZipArchive &archive);
    static QString cellValue(const pugi::xml_node &cell, const QStringList &shared);
    static void xml(const AgentZipArchive &archive, const QString &part, pugi::xml_document &document);
    static QString truncate(const QString &text);
};
