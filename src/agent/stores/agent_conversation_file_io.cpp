/*
 * Reads and rewrites one JSON object file while decoding as little of it as possible. read() and
 * write() both start with splitMembers(), which takes the kept text when the file's identity still
 * matches, or else reads and checks the file, and cuts it into top-level members. When that gives
 * nothing usable they fall back to AtomicJsonFile, read() directly and write() through
 * wholeFileMembers(). The KnownFile passed in is used up, and the outcome carries the one to pass
 * to the next call. It comes back empty after a fallback read or a failure, which makes the next
 * call read from disk.
 */
#include "agent/stores/agent_conversation_file_io.h"

#include "agent/stores/agent_file_protection.h"
#include "agent/records/agent_json.h"
#include "agent/stores/agent_store_exception.h"
#include "agent/stores/json_object_members.h"
#include "common/atomic_json_file.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace AgentConversationFileIo {

namespace {

using Json = nlohmann::ordered_json;
using Text = std::shared_ptr<const std::string>;

FileIdentity identityOf(const struct stat &info)
{
    return FileIdentity{quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size), qint64(info.st_mtim.tv_sec),
                        qint64(info.st_mtim.tv_nsec)};
}

// None for a missing path and for anything but a regular file, such as a directory. Symbolic links
// are followed, so the identity is that of the target.
std::optional<FileIdentity> identityOfPath(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return identityOf(info);
}

// The whole file and the identity of the file actually read.
std::optional<std::pair<Text, FileIdentity>> readWhole(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<std::pair<Text, FileIdentity>> result;
    struct stat info {};
    // Asking the open descriptor rather than the path ties the identity to the bytes read below,
    // even if another file is renamed over the path meanwhile.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        auto text = std::make_shared<std::string>(std::size_t(info.st_size), '\0');
        std::size_t done = 0;
        while (done < text->size()) {
            const ssize_t got = ::read(fd, text->data() + done, text->size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += std::size_t(got);
        }
        // A file that shrank or failed during the read ends the loop early. Its partial text is
        // dropped, so a cut-off file is not cached as the whole one.
        if (done == text->size())
            result.emplace(std::move(text), identityOf(info));
    }
    ::close(fd);
    return result;
}

// The file's members as views into its text (or into texts dumped from a decoded file).
struct Members {
    Text text;
    // Owns the strings that list points into after a whole-file decode. Moving Members hands over
    // the vector's buffer without relocating the strings, so the views stay valid; copying Members
    // would leave them pointing at the source.
    std::vector<std::string> dumped;
    std::vector<JsonObjectMember> list;
    KnownFile known; // the file these members came from, once it is known to be valid
};

// Syntax check of keys and values without building them. With skipped null each value is checked;
// otherwise the values under that key are left out, though their key text is still checked.
bool valid(const std::vector<JsonObjectMember> &members, const std::string *skipped)
{
    for (const JsonObjectMember &member : members) {
        if (!Json::accept(member.keyText))
            return false;
        if ((!skipped || member.key != *skipped) && !Json::accept(member.value))
            return false;
    }
    return true;
}

// The members of the file from its text. The value under skippedKey is not checked
// here: the caller decodes it, and goes through wholeFileMembers() when that fails.
std::optional<Members> splitMembers(const QString &path, KnownFile known, const std::string *skippedKey)
{
    if (QFileInfo::exists(AtomicJsonFile::temporaryPathFor(path)))
        return std::nullopt; // an unfinished or unrenamed write: AtomicJsonFile decides
    const std::optional<FileIdentity> current = identityOfPath(path);
    if (!current)
        return std::nullopt;
    Members members;
    // An empty known identity does not equal current, so a default KnownFile leads to a fresh
    // read.
    bool trusted = known.text && known.identity == current;
    if (trusted) {
        members.text = std::move(known.text);
        members.known.identity = current;
    } else {
        known = KnownFile{}; // dropped here, on the worker
        std::optional<std::pair<Text, FileIdentity>> file = readWhole(path);
        if (!file)
            return std::nullopt;
        members.text = std::move(file->first);
        // Taken from the descriptor that was read, not from current: the file may have been
        // replaced between the two calls.
        members.known.identity = file->second;
    }
    std::optional<std::vector<JsonObjectMember>> split = splitJsonObjectMembers(*members.text);
    // Text that matched by identity passed these checks when it was first read, or was produced by
    // write(), so it is split again but not checked again.
    if (!split || (!trusted && !valid(*split, skippedKey)))
        return std::nullopt;
    members.list = std::move(*split);
    members.known.text = members.text;
    return members;
}

// Decoded whole: a lone ".tmp" is recovered, an unreadable file is kept aside.
Members wholeFileMembers(const QString &path)
{
    Members members;
    const AtomicJsonFile::LoadResult loaded = AtomicJsonFile::load(path);
    if (loaded.status != AtomicJsonFile::LoadStatus::Loaded || !loaded.value.is_object())
        return members;
    members.dumped.reserve(loaded.value.size());
    for (const auto &[key, value] : loaded.value.items())
        members.dumped.push_back(AgentJson::dump(value));
    std::size_t index = 0;
    for (const auto &[key, value] : loaded.value.items()) {
        members.list.push_back({key, {}, members.dumped[index]});
        ++index;
    }
    return members;
}

// Appends value's JSON text to out without an intermediate string.
void appendJson(std::string &out, const Json &value)
{
    nlohmann::detail::serializer<Json> serializer(nlohmann::detail::output_adapter<char, std::string>(out), ' ',
                                                  Json::error_handler_t::replace);
    // Compact output with non-ASCII characters kept as they are. The replace handler turns invalid
    // UTF-8 into U+FFFD instead of throwing, so one bad string does not make the save fail.
    serializer.dump(value, false, false, 0);
}

} // namespace

ReadOutcome read(const QString &path, const QString &key, KnownFile known)
{
    ReadOutcome outcome;
    try {
        const std::string wanted = AgentJson::toStd(key);
        // Passing the wanted key saves parsing its value twice: the parse below serves as its
        // syntax check.
        if (std::optional<Members> members = splitMembers(path, std::move(known), &wanted)) {
            bool decoded = true;
            // There is no break, so when the key is repeated the last member decides the result.
            for (const JsonObjectMember &member : members->list) {
                if (member.key != wanted)
                    continue;
                const Json value = Json::parse(member.value, nullptr, /*allow_exceptions=*/false);
                decoded = !value.is_discarded();
                outcome.snapshot = decoded ? AgentConversationSnapshot::fromJson(value) : std::nullopt;
            }
            // Still true when the key is absent, or when its value is valid JSON but no usable
            // snapshot. Both return none and keep the text; a syntax error alone goes on to
            // AtomicJsonFile.
            if (decoded) {
                outcome.known = std::move(members->known);
                return outcome;
            }
        }
        const AtomicJsonFile::LoadResult loaded = AtomicJsonFile::load(path);
        if (loaded.status != AtomicJsonFile::LoadStatus::Loaded)
            return outcome;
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

WriteOutcome write(const QString &path, const KeyedSnapshots &snapshots, KnownFile known)
{
    WriteOutcome outcome;
    try {
        // No key is skipped here, because members that are not replaced go into the new file as
        // raw text and bad syntax in one would spoil the whole file.
        std::optional<Members> split = splitMembers(path, std::move(known), nullptr);
        Members members = split ? std::move(*split) : wholeFileMembers(path);

        // The latest snapshot of each key, in the order the keys first came.
        std::vector<std::pair<std::string, Json>> values;
        // Saves for A, B and then A again leave two values, A with its second snapshot and then B.
        for (const auto &[key, snapshot] : snapshots) {
            const std::string name = AgentJson::toStd(key);
            auto existing = std::find_if(values.begin(), values.end(), [&](const auto &value) { return value.first == name; });
            if (existing != values.end())
                existing->second = snapshot.toJson();
            else
                values.emplace_back(name, snapshot.toJson());
        }

        auto text = std::make_shared<std::string>();
        const std::size_t oldSize = members.text ? members.text->size() : 0;
        // Room for growth without repeated copying: an old text of 800000 bytes reserves 800000 +
        // 100000 + 4096 = 904096.
        text->reserve(oldSize + oldSize / 8 + 4096);
        *text += '{';
        const auto appendKey = [&](const std::string &key) {
            // A size of 1 means that just the opening brace is there, so the first member gets no
            // comma before it.
            if (text->size() > 1)
                *text += ',';
            appendJson(*text, Json(key));
            *text += ':';
        };
        std::vector<bool> written(values.size(), false);
        for (const JsonObjectMember &member : members.list) {
            appendKey(member.key);
            // Replaced members keep their place in the file. The written flags mark them, so the
            // loop after this one appends just the keys the file did not have.
            auto replaced = std::find_if(values.begin(), values.end(), [&](const auto &value) { return value.first == member.key; });
            if (replaced == values.end()) {
                text->append(member.value);
                continue;
            }
            appendJson(*text, replaced->second);
            written[std::size_t(replaced - values.begin())] = true;
        }
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (written[i])
                continue;
            appendKey(values[i].first);
            appendJson(*text, values[i].second);
        }
        *text += '}';
        // The old text and the encoded snapshots are freed here, on the worker.
        members = Members{};
        values.clear();

        const AtomicJsonFile::SaveOptions options{AtomicJsonFile::Permissions::OwnerOnly};
        // fromRawData() does not copy, so text has to stay alive and unchanged until saveBytes()
        // returns.
        if (!AtomicJsonFile::saveBytes(path, QByteArray::fromRawData(text->data(), qsizetype(text->size())), options)) {
            outcome.failure = QStringLiteral("无法写入 Agent 对话文件 ") + path + QStringLiteral("。");
            return outcome;
        }
        // Throws when chmod fails. The handler below then reports the save as not written, with
        // chmod's message and command, and no text is kept.
        protectAgentFileNow(path);
        outcome.written = true;
        // The identity is taken after the last step that touches the file. If the file cannot be
        // examined, the identity is empty and the next call reads the file again.
        outcome.known = KnownFile{identityOfPath(path), std::move(text)};
    } catch (const AgentStoreException &error) {
        outcome.failure = error.message();
        outcome.failedCommand = error.command();
    } catch (...) {
        outcome.failure = QStringLiteral("无法保存 Agent 对话：内存不足或文件内容无效。");
    }
    return outcome;
}

} // namespace AgentConversationFileIo
