#pragma once

#include <QString>
#include <nlohmann/json.hpp>

// The one way the application writes files whose loss would hurt.
//
// save(): writes a sibling "<name>.tmp", flushes and fsyncs it, then renames it over
// the target (an atomic replace on POSIX; the target is never deleted first), and
// fsyncs the folder so the rename survives a power cut.
// load(): a lone ".tmp" (the target missing) is a finished write whose rename was
// cut short and is recovered; a ".tmp" beside a target is an unfinished write and is
// dropped. A target that cannot be read or parsed is renamed aside (never silently
// overwritten by the next save) and reported as unreadable.
namespace AtomicJsonFile {

using Json = nlohmann::ordered_json;

enum class Permissions {
    Default,   // 0644 less the umask
    OwnerOnly, // 0600: files with secrets-adjacent content
};

struct SaveOptions {
    Permissions permissions = Permissions::Default;
    int indent = -1; // -1: compact, as stored files are written without spaces
};

enum class LoadStatus { Missing, Loaded, Unreadable };

struct LoadResult {
    LoadStatus status = LoadStatus::Missing;
    Json value;           // the decoded document when Loaded
    QString setAsidePath; // where an unreadable file was moved, when Unreadable
};

LoadResult load(const QString &path);

// Writes value to path, creating the folder when missing. Returns false on any
// failure; the previous file is then left as it was.
bool save(const QString &path, const Json &value, const SaveOptions &options = {});

// Same, for bytes that are already encoded.
bool saveBytes(const QString &path, const QByteArray &bytes, const SaveOptions &options = {});

QString temporaryPathFor(const QString &path);

// Renames a file that cannot be used to "<name>.unreadable-<time>" beside it, so no
// later save overwrites it; returns the new path, or an empty text when the rename
// failed. For stores whose readable JSON can still be unusable to them.
QString setAside(const QString &path);

} // namespace AtomicJsonFile
