/*
 * Reads loosely typed JSON members and turns values back into text. The keyed readers look their
 * member up through member(), so a non-object, a missing key and a null all end up as the same
 * absent result. Values of an unexpected type are mostly read through their text form rather than
 * refused.
 */
#include "agent/records/agent_json.h"

#include <cmath>
#include <limits>

namespace AgentJson {

const Json *member(const Json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return nullptr;
    return &*found;
}

const Json &at(const Json &object, const char *key)
{
    // One shared null outlives the call, so the returned reference stays valid and calls can be
    // chained: looking up a key in this null gives it again.
    static const Json absent;
    const Json *value = member(object, key);
    return value ? *value : absent;
}

std::optional<QString> textForm(const Json &value)
{
    if (value.is_null() || value.is_discarded())
        return std::nullopt;
    if (value.is_string())
        return fromStd(value.get_ref<const std::string &>());
    return fromStd(dump(value));
}

std::optional<QString> textForm(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    return value ? textForm(*value) : std::nullopt;
}

QString text(const Json &object, const char *key) { return textForm(object, key).value_or(QString()); }

QString trimmedText(const Json &object, const char *key) { return text(object, key).trimmed(); }

bool isTrue(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    return value && value->is_boolean() && value->get<bool>();
}

std::optional<qint64> integer(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value)
        return std::nullopt;
    // The unsigned case comes first because is_number_integer() is true for unsigned numbers as
    // well; values above the qint64 maximum are held at that maximum.
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        return qint64(std::min<std::uint64_t>(number, std::uint64_t(std::numeric_limits<qint64>::max())));
    }
    if (value->is_number_integer())
        return value->get<std::int64_t>();
    if (value->is_number_float()) {
        // The fraction is dropped toward zero, so -2.7 gives -2. The bounds lie just inside the
        // qint64 range, about 9.22e18, because casting a double beyond it is undefined.
        const double number = std::trunc(value->get<double>());
        if (number >= 9.2e18)
            return std::numeric_limits<qint64>::max();
        if (number <= -9.2e18)
            return std::numeric_limits<qint64>::min();
        return qint64(number);
    }
    bool ok = false;
    // The whole text must be an integer: the string " 12 " gives 12, while "1.5" and true give
    // none.
    const qint64 parsed = textForm(*value).value_or(QString()).trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(parsed) : std::nullopt;
}

Json objectOr(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    return value && value->is_object() ? *value : Json::object();
}

QStringList stringPieces(const Json &object, const char *key)
{
    QStringList raw;
    if (const Json *value = member(object, key)) {
        if (value->is_array()) {
            // Array elements are not split further: ["a, b"] stays one piece, whereas the plain
            // string "a, b" gives two. Null elements are skipped.
            for (const Json &element : *value)
                if (auto piece = textForm(element))
                    raw.append(*piece);
        } else if (value->is_string()) {
            QString all = fromStd(value->get_ref<const std::string &>());
            all.replace(u'\n', u',');
            raw = all.split(u',');
        }
    }
    QStringList pieces;
    for (const QString &piece : std::as_const(raw)) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            pieces.append(trimmed);
    }
    return pieces;
}

// Indent -1 keeps the text on one line, and the false argument leaves non-ASCII characters
// unescaped.
std::string dump(const Json &value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

QString quoted(const QString &text) { return fromStd(dump(Json(toStd(text)))); }

} // namespace AgentJson
