#pragma once

#include "agent/stores/agent_conversation_snapshot.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The conversation file's reading and writing, run on worker threads (the file can
// hold long histories with Base64 images of every device). Nothing here throws.
//
// The file is split into its top-level members (one per conversation key) without
// decoding them: only the member asked for is decoded, and a save carries the other
// members over as text. The text this process last read or wrote is kept with the
// file's identity (device, inode, size, modification time): while the file on disk
// still has that identity, the kept text is used instead of reading the file again.
// Any other file is checked member by member first (JSON syntax, without building
// values). A file that does not pass, a missing one and one with a ".tmp" beside it go
// through AtomicJsonFile, which recovers a lone ".tmp" and keeps an unreadable file aside.
namespace AgentConversationFileIo {

struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;

    bool operator==(const FileIdentity &) const = default;
};

// What this process knows the file holds. The text is dropped by the worker that
// replaces it, so a large file is never freed on the UI thread.
struct KnownFile {
    std::optional<FileIdentity> identity;
    std::shared_ptr<const std::string> text; // the file's whole text, when kept
};

struct ReadOutcome {
    std::optional<AgentConversationSnapshot> snapshot;
    KnownFile known;
};

struct WriteOutcome {
    bool written = false;
    QString failure; // the user-facing sentence when not written
    QStringList failedCommand;
    KnownFile known;
};

using KeyedSnapshots = std::vector<std::pair<QString, AgentConversationSnapshot>>;

// The snapshot stored under key; none when the file, the key or a usable snapshot is missing.
ReadOutcome read(const QString &path, const QString &key, KnownFile known);

// Replaces the members of the given keys (a later snapshot of the same key wins),
// keeps every other member, writes the file atomically and owner-only.
WriteOutcome write(const QString &path, const KeyedSnapshots &snapshots, KnownFile known);

} // namespace AgentConversationFileIo
