#pragma once

#include <QByteArrayView>

#include <cstring>

// What one line of an event stream says (its bytes already checked as UTF-8). Only
// "data:" at the very start counts; its payload is the rest of the line, trimmed. Event
// names, ids and comments are ignored.
struct AgentSseLine {
    enum class Kind { ignored, done, data };

    Kind kind = Kind::ignored;
    QByteArrayView payload; // for data: a view into the line

    static AgentSseLine read(QByteArrayView line)
    {
        // Compared in place: this runs for every line of a long stream.
        if (line.size() < 5 || std::memcmp(line.data(), "data:", 5) != 0)
            return {Kind::ignored, {}};
        const QByteArrayView payload = trimmed(line.sliced(5));
        if (payload.size() == 6 && std::memcmp(payload.data(), "[DONE]", 6) == 0)
            return {Kind::done, {}};
        return {Kind::data, payload};
    }

private:
    static QByteArrayView trimmed(QByteArrayView text)
    {
        // The ASCII spaces: "\t", "\n", "\v", "\f", "\r" and " ".
        const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
        qsizetype begin = 0;
        qsizetype end = text.size();
        while (begin < end && isSpace(text[begin]))
            ++begin;
        while (end > begin && isSpace(text[end - 1]))
            --end;
        return text.sliced(begin, end - begin);
    }
};
