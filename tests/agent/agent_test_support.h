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

// A chmod first on the search path that fails its first call with an error text and
// then hands every call to the real tool. Restores the search path when it goes.
class FailingChmodOnce {
public:
    FailingChmodOnce()
    {
        const QString script = folder_.filePath(QStringLiteral("chmod"));
        write(script,
              QStringLiteral("#!/bin/sh\nif [ ! -e '%1' ]; then : > '%1'; echo 'chmod: 无法更改权限' >&2; exit 1; fi\n"
                             "exec /bin/chmod \"$@\"\n")
                  .arg(folder_.filePath(QStringLiteral("failed-once")))
                  .toUtf8(),
              0755);
        qputenv("PATH", (folder_.path() + u':').toUtf8() + savedPath_);
    }
    ~FailingChmodOnce() { qputenv("PATH", savedPath_); }

private:
    QTemporaryDir folder_;
    QByteArray savedPath_ = qgetenv("PATH");
};

} // namespace AgentStoreTestFiles
