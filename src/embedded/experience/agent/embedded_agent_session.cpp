/*
 * Converts one session between its record and its JSON form, and builds the id, conversation key
 * and time text derived from it. Reading is strict about identity and lenient about the rest: an
 * item without a well-formed id or a package id is refused, while a missing title or time gets a
 * substitute. Ids made here from a time are checked by the same class when they come back from
 * JSON.
 */
#include "embedded/experience/agent/embedded_agent_session.h"

#include "agent/records/agent_json.h"

#include <QRegularExpression>

namespace {

const QString kUntitledSession = QStringLiteral("未命名会话");

// A non-empty string member, taken as it is.
std::optional<QString> nonEmptyString(const EmbeddedAgentSession::Json &item, const char *key)
{
    // A missing member and one of another JSON type both give none; get_ref would throw on a
    // non-string.
    const EmbeddedAgentSession::Json *value = AgentJson::member(item, key);
    if (!value || !value->is_string())
        return std::nullopt;
    QString text = AgentJson::fromStd(value->get_ref<const std::string &>());
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<AgentDateTime> sessionTime(const EmbeddedAgentSession::Json &item, const char *key)
{
    const std::optional<QString> text = AgentJson::textForm(item, key);
    return text ? AgentDateTime::parseIso8601(*text) : std::nullopt;
}

} // namespace

EmbeddedAgentSession EmbeddedAgentSession::copyWith(const Changes &changes) const
{
    // Id, package and creation time carry over, as Changes has no field for them.
    EmbeddedAgentSession copy = *this;
    if (changes.title)
        copy.title = *changes.title;
    if (changes.lastOpenedAt)
        copy.lastOpenedAt = *changes.lastOpenedAt;
    return copy;
}

EmbeddedAgentSession::Json EmbeddedAgentSession::toJson() const
{
    return Json{{"id", id.toStdString()},
                {"title", title.toStdString()},
                {"packageId", packageId.toStdString()},
                {"createdAt", timeText(createdAt).toStdString()},
                {"lastOpenedAt", timeText(lastOpenedAt).toStdString()}};
}

std::optional<EmbeddedAgentSession> EmbeddedAgentSession::tryParse(const Json &item, const AgentDateTime &readingTime)
{
    const std::optional<QString> id = nonEmptyString(item, "id");
    if (!id || !isWellFormedId(*id))
        return std::nullopt;
    const std::optional<QString> packageId = nonEmptyString(item, "packageId");
    if (!packageId)
        return std::nullopt;
    EmbeddedAgentSession session;
    session.id = *id;
    session.packageId = *packageId;
    session.createdAt = sessionTime(item, "createdAt").value_or(readingTime);
    const Json *title = AgentJson::member(item, "title");
    session.title = title && title->is_string() && !AgentJson::fromStd(title->get_ref<const std::string &>()).trimmed().isEmpty()
                        ? AgentJson::fromStd(title->get_ref<const std::string &>())
                        : kUntitledSession;
    // Falls back to the creation time: an item with neither time readable gets readingTime for
    // both.
    session.lastOpenedAt = sessionTime(item, "lastOpenedAt").value_or(session.createdAt);
    return session;
}

QString EmbeddedAgentSession::conversationKey(const QString &productId) const
{
    return QStringLiteral("embedded:") + productId + QLatin1Char(':') + id;
}

QString EmbeddedAgentSession::idFor(const AgentDateTime &time)
{
    // Base 36 gives digits and lowercase letters, as isWellFormedId expects: 1295 microseconds
    // become "szz".
    return QStringLiteral("s") + QString::number(time.microsecondsSinceEpoch(), 36);
}

bool EmbeddedAgentSession::isWellFormedId(const QString &id)
{
    // No slash, dot or hyphen fits this pattern, so an id cannot climb out of its parent folder.
    static const QRegularExpression shape(QStringLiteral("^s[0-9a-z]+$"));
    return shape.match(id).hasMatch();
}

QString EmbeddedAgentSession::timeText(const AgentDateTime &time)
{
    // "yyyy-MM-ddTHH:mm:ss.ffffff" with "Z" for UTC.
    QString text = time.toIso8601();
    // The cut must end before a "Z": ".123000Z" becomes ".123Z", while ".123456Z" stays whole.
    const qsizetype fractionEnd = text.endsWith(QLatin1Char('Z')) ? text.size() - 1 : text.size();
    if (time.microsecondsSinceEpoch() % 1000 == 0)
        text.remove(fractionEnd - 3, 3);
    return text;
}
