#pragma once

#include <QString>

#include <chrono>
#include <compare>
#include <optional>

// A point in time to the microsecond, held as local or UTC time. Timeline ids and
// stored times need microseconds, which QDateTime does not keep. A local time is
// written without a zone designator, a UTC time with "Z"; a parsed text keeps the
// kind it was written in.
class AgentDateTime {
public:
    using Microseconds = std::chrono::sys_time<std::chrono::microseconds>;

    AgentDateTime() = default;
    AgentDateTime(Microseconds instant, bool utc) : instant_(instant), utc_(utc) {}

    // The current local time.
    static AgentDateTime now();
    static AgentDateTime fromMicrosecondsSinceEpoch(qint64 micros, bool utc = false);

    // ISO 8601: a date, optionally a time after "T" or a blank (hours, minutes,
    // seconds, a fraction of which six digits are kept), optionally "Z" or an offset;
    // basic or extended form. Without a zone the text is a local time.
    static std::optional<AgentDateTime> parseIso8601(const QString &text);

    // "yyyy-MM-ddTHH:mm:ss.ffffff", followed by "Z" for UTC.
    QString toIso8601() const;

    AgentDateTime toUtc() const { return AgentDateTime(instant_, true); }
    AgentDateTime toLocal() const { return AgentDateTime(instant_, false); }
    bool isUtc() const { return utc_; }
    qint64 microsecondsSinceEpoch() const { return instant_.time_since_epoch().count(); }

    // Same instant and same kind.
    bool operator==(const AgentDateTime &) const = default;
    // Order of instants, whatever their kind.
    std::strong_ordering operator<=>(const AgentDateTime &other) const { return instant_ <=> other.instant_; }

private:
    Microseconds instant_{};
    bool utc_ = false;
};
