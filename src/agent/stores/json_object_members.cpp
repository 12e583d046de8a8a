/*
 * Walks the text by index and cuts the top-level object into pieces, decoding only the keys. The
 * string and value skippers take a start index and give the index just past the piece, or
 * kNotFound, so the main loop can chain key, colon, value and then comma or closing brace. keyText
 * and value are views into the caller's text, which must outlive the members; the decoded key is
 * an owned copy.
 */
#include "agent/stores/json_object_members.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <unordered_map>

namespace {

constexpr std::size_t kNotFound = std::string_view::npos;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skipSpace(std::string_view text, std::size_t at)
{
    while (at < text.size() && isSpace(text[at]))
        ++at;
    return at;
}

// at: the opening quote. Gives the index just past the closing quote.
std::size_t skipString(std::string_view text, std::size_t at)
{
    std::size_t from = at + 1;
    while (from < text.size()) {
        const void *found = std::memchr(text.data() + from, '"', text.size() - from);
        if (!found)
            return kNotFound;
        const std::size_t quote = std::size_t(static_cast<const char *>(found) - text.data());
        // An odd number of backslashes right before the quote escapes it; an even number is only
        // escaped backslashes, so the quote closes the string. The bound at + 1 keeps the count
        // from running past the opening quote.
        std::size_t backslashes = 0;
        while (quote - backslashes > at + 1 && text[quote - backslashes - 1] == '\\')
            ++backslashes;
        if (backslashes % 2 == 0)
            return quote + 1;
        from = quote + 1;
    }
    return kNotFound;
}

// Gives the index just past the value that starts at at.
std::size_t skipValue(std::string_view text, std::size_t at)
{
    if (at >= text.size())
        return kNotFound;
    const char first = text[at];
    if (first == '"')
        return skipString(text, at);
    if (first == '{' || first == '[') {
        // One counter serves both kinds of bracket, which is enough for valid JSON: {"a":[1]} goes
        // 1, 2, 1, 0 and ends just past the last brace. Strings are skipped whole so that brackets
        // inside them are not counted.
        int depth = 0;
        for (std::size_t i = at; i < text.size();) {
            const char c = text[i];
            if (c == '"') {
                i = skipString(text, i);
                if (i == kNotFound)
                    return kNotFound;
                continue;
            }
            if (c == '{' || c == '[')
                ++depth;
            else if ((c == '}' || c == ']') && --depth == 0)
                return i + 1;
            ++i;
        }
        return kNotFound;
    }
    // A number or literal runs up to the next space, comma or closing bracket. An empty run, as in
    // {"a":,}, means the value is missing.
    std::size_t end = at;
    while (end < text.size() && !isSpace(text[end]) && text[end] != ',' && text[end] != '}' && text[end] != ']')
        ++end;
    return end == at ? kNotFound : end;
}

// quoted must include both quotes, as skipString delimits them. A key without a backslash is
// copied directly; others go through the parser, so an escaped and a plain spelling of one key
// compare equal.
std::optional<std::string> decodeKey(std::string_view quoted)
{
    const std::string_view inner = quoted.substr(1, quoted.size() - 2);
    if (inner.find('\\') == std::string_view::npos)
        return std::string(inner);
    const auto decoded = nlohmann::json::parse(quoted, nullptr, /*allow_exceptions=*/false);
    if (!decoded.is_string())
        return std::nullopt;
    return decoded.get<std::string>();
}

} // namespace

std::optional<std::vector<JsonObjectMember>> splitJsonObjectMembers(std::string_view text)
{
    std::vector<JsonObjectMember> members;
    // Maps each decoded key to its index in members; an index stays valid when the vector grows,
    // unlike a pointer.
    std::unordered_map<std::string, std::size_t> places;
    std::size_t at = skipSpace(text, 0);
    if (at >= text.size() || text[at] != '{')
        return std::nullopt;
    at = skipSpace(text, at + 1);
    // The empty object ends here because the loop below insists on a key. Only space may follow
    // the closing brace.
    if (at < text.size() && text[at] == '}')
        return skipSpace(text, at + 1) == text.size() ? std::optional(members) : std::nullopt;
    while (true) {
        if (at >= text.size() || text[at] != '"')
            return std::nullopt;
        const std::size_t keyEnd = skipString(text, at);
        if (keyEnd == kNotFound)
            return std::nullopt;
        const std::string_view keyText = text.substr(at, keyEnd - at);
        std::optional<std::string> key = decodeKey(keyText);
        if (!key)
            return std::nullopt;
        at = skipSpace(text, keyEnd);
        if (at >= text.size() || text[at] != ':')
            return std::nullopt;
        const std::size_t valueStart = skipSpace(text, at + 1);
        const std::size_t valueEnd = skipValue(text, valueStart);
        if (valueEnd == kNotFound)
            return std::nullopt;
        const std::string_view value = text.substr(valueStart, valueEnd - valueStart);
        if (const auto place = places.find(*key); place != places.end()) {
            // keyText stays that of the first occurrence: {"a":1,"b":2,"a":3} gives a with 3, then
            // b with 2.
            members[place->second].value = value;
        } else {
            // Must come before the push, which moves the key away and changes the size used as its
            // index.
            places.emplace(*key, members.size());
            members.push_back({std::move(*key), keyText, value});
        }
        at = skipSpace(text, valueEnd);
        if (at < text.size() && text[at] == ',') {
            // The next round requires a quote, so a trailing comma as in {"a":1,} gives none.
            at = skipSpace(text, at + 1);
            continue;
        }
        if (at < text.size() && text[at] == '}')
            return skipSpace(text, at + 1) == text.size() ? std::optional(members) : std::nullopt;
        return std::nullopt;
    }
}
