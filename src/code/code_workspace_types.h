/*
 * Collects the plain values that workspace code passes around: size limits, the connection stage,
 * and the records describing the outcome of uploads, transfers, searches and replacements. The
 * result records have member defaults, so a freshly made one reads as nothing changed, nothing
 * found and no flag set.
 */
#pragma once

#include <QString>

#include <optional>

// The fixed limits of every workspace, in bytes or entries.
namespace CodeWorkspaceLimits {
inline constexpr qint64 maxTextBytes = 4LL * 1024 * 1024;
inline constexpr qint64 maxPreviewBytes = 24LL * 1024 * 1024;
inline constexpr qint64 maxOfficeBytes = 20LL * 1024 * 1024;
inline constexpr qint64 maxUploadBytes = 128LL * 1024 * 1024;
// The LL suffix makes the whole product 64-bit; in a 32-bit int 2 * 1024 * 1024 * 1024 =
// 2,147,483,648 would overflow by one.
inline constexpr qint64 maxFolderBytes = 2LL * 1024 * 1024 * 1024;
inline constexpr int maxFolderEntries = 10000;
inline constexpr qint64 maxCallerReadBytes = 64LL * 1024 * 1024;
} // namespace CodeWorkspaceLimits

enum class CodeWorkspaceStage { idle, connecting, ready, failed };

// The stage's name as views read it: "idle", "connecting", "ready" or "failed".
inline QString codeWorkspaceStageName(CodeWorkspaceStage stage)
{
    switch (stage) {
    case CodeWorkspaceStage::idle: return QStringLiteral("idle");
    case CodeWorkspaceStage::connecting: return QStringLiteral("connecting");
    case CodeWorkspaceStage::ready: return QStringLiteral("ready");
    case CodeWorkspaceStage::failed: return QStringLiteral("failed");
    }
    // Reached only by a value outside the four enumerators. The switch has no default label, so
    // compilers can warn when a new stage is not handled.
    return QStringLiteral("idle");
}

// What an upload does with a name that is taken in its folder.
enum class CodeUploadConflictPolicy { reject, replace, keepBoth };

struct CodeUploadResult {
    QString path;
    bool replaced = false;
    bool nameAdjusted = false;
    bool merged = false;
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole path; "src/a.txt" gives
    // "a.txt".
    QString name() const { return path.mid(path.lastIndexOf(u'/') + 1); }
};

struct CodeWorkspaceTransferResult {
    QString path;
    bool nameAdjusted = false;
    QString name() const { return path.mid(path.lastIndexOf(u'/') + 1); }
};

enum class CodeSearchMatchKind { filename, content };

struct CodeSearchMatch {
    QString path;
    CodeSearchMatchKind kind = CodeSearchMatchKind::filename;
    // Empty until set, which keeps "no line" apart from any line number.
    std::optional<int> line;
    QString preview;
    bool operator==(const CodeSearchMatch &) const = default;
};

struct CodeReplaceSummary {
    int filesChanged = 0;
    int replacements = 0;
    int skippedUnsaved = 0;
    int skippedUnreadable = 0;
    bool truncated = false;
    bool operator==(const CodeReplaceSummary &) const = default;
};
