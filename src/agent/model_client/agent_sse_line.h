#pragma once

#include <QByteArrayView>

#include <cstring>

// What one line of an event stream says (its bytes already checked as UTF-8), by the
// event-stream rules: a blank line ends an event, a line starting with ":" is a comment,
// any other line is a field whose name runs to the first ":" (the whole line when there
// is none, with an empty value) and whose value is the rest, one leading space removed.
// The fields an event is made of are told apart here; any other field is "other".
struct AgentSseLine {
    enum class Kind { blank, comment, data, event, other };

    Kind kind = Kind::blank;
    QByteArrayView value; // for a field: a view into the line

    static AgentSseLine read(QByteArrayView line)
    {
        // Compared in place: this runs for every line of a long stream, most of them
        // data lines and the blank lines that end their events.
        if (line.isEmpty())
            return {Kind::blank, {}};
        if (line.size() >= 5 && std::memcmp(line.data(), "data:", 5) == 0)
            return {Kind::data, withoutLeadingSpace(line.sliced(5))};
        if (line.front() == ':')
            return {Kind::comment, {}};
        return readOtherField(line);
    }

private:
    static AgentSseLine readOtherField(QByteArrayView line)
    {
        const void *colon = std::memchr(line.data(), ':', std::size_t(line.size()));
        if (!colon)
            return {line == "data" ? Kind::data : line == "event" ? Kind::event : Kind::other, {}};
        const qsizetype at = static_cast<const char *>(colon) - line.data();
        return {line.first(at) == "event" ? Kind::event : Kind::other, withoutLeadingSpace(line.sliced(at + 1))};
    }

    static QByteArrayView withoutLeadingSpace(QByteArrayView value)
    {
        return !value.isEmpty() && value.front() == ' ' ? value.sliced(1) : value;
    }
};
