#pragma once

#include <QByteArrayView>

#include <cstring>

// What one line of an event stream says (its bytes already checked as UTF-8), by the
// event-stream rules: a blank line ends an event, a line starting with ":" is a comment,
// any other line is a field whose name runs to the first ":" (the whole line when there
// is none, with an empty value) and whose value is the rest, one leading space removed.
struct AgentSseLine {
    enum class Kind { blank, comment, field };

    Kind kind = Kind::blank;
    QByteArrayView name;  // for a field: a view into the line
    QByteArrayView value; // for a field: a view into the line

    static AgentSseLine read(QByteArrayView line)
    {
        if (line.isEmpty())
            return {Kind::blank, {}, {}};
        if (line.front() == ':')
            return {Kind::comment, {}, {}};
        // Compared in place: this runs for every line of a long stream.
        const void *colon = std::memchr(line.data(), ':', std::size_t(line.size()));
        if (!colon)
            return {Kind::field, line, {}};
        const qsizetype at = static_cast<const char *>(colon) - line.data();
        QByteArrayView value = line.sliced(at + 1);
        if (!value.isEmpty() && value.front() == ' ')
            value = value.sliced(1);
        return {Kind::field, line.first(at), value};
    }

    template<std::size_t N>
    bool isField(const char (&fieldName)[N]) const
    {
        return kind == Kind::field && name.size() == qsizetype(N - 1) && std::memcmp(name.data(), fieldName, N - 1) == 0;
    }
};
