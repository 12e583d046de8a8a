#pragma once

#include "agent/stores/agent_conversation_snapshot.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include <string>
#include <sys/stat.h>

// Records shared by the agent tests.
namespace AgentTestRecords {

// The keys of a JSON object in order, joined by commas.
inline std::string keysOf(const nlohmann::ordered_json &object)
{
    std::string keys;
    for (const auto &[key, value] : object.items())
        keys += (keys.empty() ? "" : ",") + key;
    return keys;
}

// One conversation titled mark whose every message starts with mark and ":", so a
// torn or mixed snapshot shows.
inline AgentConversationSnapshot markedSnapshot(const QString &mark, int messages, const QString &padding = QString())
{
    AgentStoredConversation conversation;
    conversation.id = QStringLiteral("conversation-1");
    conversation.title = mark;
    conversation.createdAt = AgentDateTime::fromMicrosecondsSinceEpoch(1714979289123456);
    conversation.updatedAt = conversation.createdAt;
    for (int i = 0; i < messages; ++i) {
        AgentChatMessage message;
        message.id = QString::number(i);
        message.role = AgentMessageRole::user;
        message.content = mark + u':' + QString::number(i) + padding;
        message.createdAt = conversation.createdAt;
        conversation.messages.append(message);
    }
    AgentConversationSnapshot snapshot;
    snapshot.conversations = {conversation};
    snapshot.activeConversationId = conversation.id;
    snapshot.messages = conversation.messages;
    return snapshot;
}

} // namespace AgentTestRecords

// Files of the agent store tests: read, written and inspected directly.
namespace AgentStoreTestFiles {

inline void write(const QString &path, const QByteArray &content, int mode = 0644)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content);
    file.close();
    ::chmod(QFile::encodeName(path).constData(), mode_t(mode));
}

inline QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline nlohmann::ordered_json readJson(const QString &path)
{
    const QByteArray bytes = read(path);
    return nlohmann::ordered_json::parse(bytes.begin(), bytes.end(), nullptr, false);
}

inline int mode(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// Siblings a store set aside as unreadable.
inline QStringList setAside(const QString &path)
{
    const QFileInfo info(path);
    return QDir(info.absolutePath()).entryList({info.fileName() + QStringLiteral(".unreadable-*")}, QDir::Files);
}

// A chmod script put first on the search path (body: the script after its "#!/bin/sh"
// line; %1 stands for a scratch folder of its own). Restores the search path when it goes.
class ChmodOnPath {
public:
    explicit ChmodOnPath(const QString &body)
    {
        write(folder_.filePath(QStringLiteral("chmod")),
              (QStringLiteral("#!/bin/sh\n") + body.arg(folder_.path())).toUtf8(), 0755);
        qputenv("PATH", (folder_.path() + u':').toUtf8() + savedPath_);
    }
    ~ChmodOnPath() { qputenv("PATH", savedPath_); }
    ChmodOnPath(const ChmodOnPath &) = delete;
    ChmodOnPath &operator=(const ChmodOnPath &) = delete;

protected:
    QString scratch(const QString &name) const { return folder_.filePath(name); }

private:
    QTemporaryDir folder_;
    QByteArray savedPath_ = qgetenv("PATH");
};

// Fails its first call with an error text, then hands every call to the real tool.
class FailingChmodOnce : public ChmodOnPath {
public:
    FailingChmodOnce()
        : ChmodOnPath(QStringLiteral("if [ ! -e '%1/failed-once' ]; then : > '%1/failed-once'; "
                                     "echo 'chmod: 无法更改权限' >&2; exit 1; fi\nexec /bin/chmod \"$@\"\n"))
    {
    }
};

// Counts its calls (one per file written), then hands each to the real tool.
class CountingChmod : public ChmodOnPath {
public:
    CountingChmod() : ChmodOnPath(QStringLiteral("echo >> '%1/calls'\nexec /bin/chmod \"$@\"\n")) {}
    int calls() const { return int(read(scratch(QStringLiteral("calls"))).count('\n')); }
};

} // namespace AgentStoreTestFiles
