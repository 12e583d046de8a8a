#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One member of a JSON object: the decoded key, the key's JSON text (quotes included)
// and the value's JSON text, undecoded.
struct JsonObjectMember {
    std::string key;
    std::string_view keyText;
    std::string_view value;
};

// Splits JSON text whose top level is an object into its members without decoding the
// values, so a store can replace one member of a large file and carry the others over
// as they are. Meant for text already known to be valid JSON: it checks the structure
// it walks, not the contents of numbers or literals. A repeated key keeps its first
// place and its last value. None when the text is not an object.
std::optional<std::vector<JsonObjectMember>> splitJsonObjectMembers(std::string_view text);
