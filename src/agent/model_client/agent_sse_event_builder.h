#pragma once

#include "agent/model_client/agent_sse_line.h"

#include <QByteArrayView>

#include <functional>
#include <optional>
#include <string>

// One event of an event stream: its "event:" name (empty when it gave none) and its
// "data:" lines joined with "\n".
struct AgentSseEvent {
    QByteArrayView type;
    QByteArrayView data;

    // "[DONE]", spaces around it allowed: the end marker of OpenAI-style streams (long
    // data is never it, and is not scanned for it).
    bool isEndMarker() const { return data.size() <= 32 && data.trimmed() == "[DONE]"; }
    // Data of spaces alone: nothing to decode and nothing lost.
    bool isBlank() const { return data.isEmpty() || (isSpace(data.front()) && data.trimmed().isEmpty()); }

private:
    static bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
};

// Gathers an event stream's lines into events by the event-stream rules: "data:" lines
// add to the event's data, "event:" names it, a blank line ends it, and an event without
// any "data:" line is not dispatched. A byte-order mark before the first line is
// skipped. "id:" and "retry:" serve a client that reconnects to resume a stream; a
// model turn is a POST whose answer cannot be resumed, so they, comments and unknown
// fields change nothing here.
//
// Most events are one data line: a line that lies in the chunk announced by
// beginChunk() is viewed where it is rather than copied, until endChunk(); any other
// line is copied at once.
class AgentSseEventBuilder {
public:
    void beginChunk(QByteArrayView chunk) { chunk_ = chunk; }

    // The chunk's bytes go away: an unfinished event that still views them keeps a copy.
    void endChunk()
    {
        if (viewing_ && !dispatched_)
            ownData();
        chunk_ = {};
    }

    // The event this line completes; its views stay valid until the next call. Inlined
    // into the line loop, with the rarer work out of line: it runs for every line.
    Q_ALWAYS_INLINE std::optional<AgentSseEvent> read(QByteArrayView line)
    {
        if (dispatched_)
            clear();
        if (atStart_) [[unlikely]]
            line = skipByteOrderMark(line);
        const AgentSseLine read = AgentSseLine::read(line);
        switch (read.kind) {
        case AgentSseLine::Kind::data:
            if (!hasData_ && inChunk(read.value)) {
                hasData_ = viewing_ = true;
                viewed_ = read.value;
            } else {
                addCopiedData(read.value);
            }
            break;
        case AgentSseLine::Kind::blank:
            if (hasData_) {
                dispatched_ = true;
                return AgentSseEvent{view(type_), data()};
            }
            clearType();
            break;
        case AgentSseLine::Kind::event:
            setType(read.value);
            break;
        case AgentSseLine::Kind::comment:
        case AgentSseLine::Kind::other:
            break;
        }
        return std::nullopt;
    }

    // The event that no blank line has ended yet: what the stream's end would drop.
    // None when no "data:" line is waiting.
    std::optional<AgentSseEvent> unfinishedEvent() const
    {
        if (dispatched_ || !hasData_)
            return std::nullopt;
        return AgentSseEvent{view(type_), data()};
    }

private:
    static QByteArrayView view(const std::string &text) { return QByteArrayView(text.data(), qsizetype(text.size())); }

    QByteArrayView data() const { return viewing_ ? viewed_ : view(data_); }

    void clear()
    {
        data_.clear();
        type_.clear();
        hasData_ = viewing_ = dispatched_ = false;
    }

    Q_NEVER_INLINE QByteArrayView skipByteOrderMark(QByteArrayView line)
    {
        atStart_ = false;
        return line.startsWith("\xEF\xBB\xBF") ? line.sliced(3) : line;
    }

    Q_NEVER_INLINE void clearType() { type_.clear(); }
    Q_NEVER_INLINE void setType(QByteArrayView value) { type_.assign(value.data(), std::size_t(value.size())); }

    Q_NEVER_INLINE void ownData()
    {
        data_.assign(viewed_.data(), std::size_t(viewed_.size()));
        viewing_ = false;
    }

    bool inChunk(QByteArrayView value) const
    {
        const std::less_equal<const char *> notAfter;
        return notAfter(chunk_.data(), value.data()) && notAfter(value.data() + value.size(), chunk_.data() + chunk_.size());
    }

    Q_NEVER_INLINE void addCopiedData(QByteArrayView value)
    {
        if (viewing_)
            ownData();
        if (hasData_)
            data_ += '\n';
        hasData_ = true;
        data_.append(value.data(), std::size_t(value.size()));
    }

    // Plain buffers: QByteArray's append costs several times the copy itself. Cleared,
    // they keep their capacity.
    std::string data_;
    std::string type_;
    QByteArrayView chunk_;
    QByteArrayView viewed_;
    bool hasData_ = false;
    bool viewing_ = false;
    bool dispatched_ = false;
    bool atStart_ = true;
};
