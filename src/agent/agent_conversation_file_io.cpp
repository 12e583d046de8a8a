#include "agent/agent_conversation_file_io.h"

#include "agent/agent_file_protection.h"
#include "agent/agent_json.h"
#include "agent/agent_store_exception.h"
#include "agent/json_object_members.h"
#include "common/atomic_json_file.h"

#include <QFile>

#include <algorithm>

#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace AgentConversationFileIo {

namespace {

using Json = nlohmann::ordered_json;

FileIdentity identityOf(const struct stat &info)
{
    return FileIdentity{quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size), qint64(info.st_mtim.tv_sec),
                        qint64(info.st_mtim.tv_nsec)};
}

std::optional<FileIdentity> identityOfPath(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return identityOf(info);
}

// The whole text of a trusted file; none when the file is not the trusted one.
std::optional<std::string> readTrusted(const QString &path, const std::optional<FileIdentity> &trusted)
{
    if (!trusted)
        return std::nullopt;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<std::string> text;
    struct stat info {};
    // Identity of the file actually opened, so a replacement in between is not trusted.
    if (::fstat(fd, &info) == 0 && identityOf(info) == *trusted) {
        std::string buffer(std::size_t(info.st_size), '\0');
        std::size_t done = 0;
        while (done < buffer.size()) {
            const ssize_t got = ::read(fd, buffer.data() + done, buffer.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += std::size_t(got);
        }
        if (done == buffer.size())
            text = std::move(buffer);
    }
    ::close(fd);
    return text;
}

std::optional<AgentConversationSnapshot> snapshotFromText(std::string_view text)
{
    const Json value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    return value.is_discarded() ? std::nullopt : AgentConversationSnapshot::fromJson(value);
}

// The file's members as text, kept in storage the views point into.
struct Members {
    std::string fileText;
    std::vector<std::string> dumped;
    std::vector<JsonObjectMember> list;
};

Members currentMembers(const QString &path, const std::optional<FileIdentity> &trusted)
{
    Members members;
    if (std::optional<std::string> text = readTrusted(path, trusted)) {
        members.fileText = std::move(*text);
        if (auto split = splitJsonObjectMembers(members.fileText)) {
            members.list = std::move(*split);
            return members;
        }
        members.fileText.clear();
    }
    // Decoded whole: a lone ".tmp" is recovered, an unreadable file is kept aside.
    const AtomicJsonFile::LoadResult loaded = AtomicJsonFile::load(path);
    if (loaded.status != AtomicJsonFile::LoadStatus::Loaded || !loaded.value.is_object())
        return members;
    members.dumped.reserve(loaded.value.size());
    for (const auto &[key, value] : loaded.value.items())
        members.dumped.push_back(AgentJson::dump(value));
    std::size_t index = 0;
    for (const auto &[key, value] : loaded.value.items())
        members.list.push_back({key, members.dumped[index++]});
    return members;
}

void appendMember(std::string &out, const std::string &key, std::string_view value, bool first)
{
    if (!first)
        out += ',';
    out += AgentJson::dump(Json(key));
    out += ':';
    out.append(value);
}

} // namespace

ReadOutcome read(const QString &path, const QString &key, const std::optional<FileIdentity> &trusted)
{
    ReadOutcome outcome;
    try {
        const std::string wanted = AgentJson::toStd(key);
        if (std::optional<std::string> text = readTrusted(path, trusted)) {
            if (auto members = splitJsonObjectMembers(*text)) {
                outcome.trusted = trusted;
                for (const JsonObjectMember &member : *members)
                    if (member.key == wanted)
                        outcome.snapshot = snapshotFromText(member.value);
                return outcome;
            }
        }
        const AtomicJsonFile::LoadResult loaded = AtomicJsonFile::load(path);
        if (loaded.status != AtomicJsonFile::LoadStatus::Loaded)
            return outcome;
        outcome.trusted = identityOfPath(path);
        if (!loaded.value.is_object())
            return outcome;
        const auto entry = loaded.value.find(wanted);
        if (entry != loaded.value.end())
            outcome.snapshot = AgentConversationSnapshot::fromJson(*entry);
    } catch (...) {
        outcome = ReadOutcome{};
    }
    return outcome;
}

WriteOutcome write(const QString &path, const KeyedSnapshots &snapshots, const std::optional<FileIdentity> &trusted)
{
    WriteOutcome outcome;
    try {
        Members members = currentMembers(path, trusted);
        std::vector<std::string> replacements;
        replacements.reserve(snapshots.size());
        for (const auto &[key, snapshot] : snapshots) {
            replacements.push_back(AgentJson::dump(snapshot.toJson()));
            const std::string name = AgentJson::toStd(key);
            auto place = std::find_if(members.list.begin(), members.list.end(),
                                      [&](const JsonObjectMember &member) { return member.key == name; });
            if (place != members.list.end())
                place->value = replacements.back();
            else
                members.list.push_back({name, replacements.back()});
        }

        std::size_t size = 2;
        for (const JsonObjectMember &member : members.list)
            size += member.key.size() + member.value.size() + 8;
        std::string text;
        text.reserve(size);
        text += '{';
        bool first = true;
        for (const JsonObjectMember &member : members.list) {
            appendMember(text, member.key, member.value, first);
            first = false;
        }
        text += '}';
        // Free the old text before the write: the file may be large.
        members = Members{};
        replacements.clear();

        const AtomicJsonFile::SaveOptions options{AtomicJsonFile::Permissions::OwnerOnly};
        if (!AtomicJsonFile::saveBytes(path, QByteArray::fromRawData(text.data(), qsizetype(text.size())), options)) {
            outcome.failure = QStringLiteral("无法写入 Agent 对话文件 ") + path + QStringLiteral("。");
            return outcome;
        }
        protectAgentFileNow(path);
        outcome.written = true;
        outcome.trusted = identityOfPath(path);
    } catch (const AgentStoreException &error) {
        outcome.failure = error.message();
        outcome.failedCommand = error.command();
    } catch (...) {
        outcome.failure = QStringLiteral("无法保存 Agent 对话：内存不足或文件内容无效。");
    }
    return outcome;
}

} // namespace AgentConversationFileIo
