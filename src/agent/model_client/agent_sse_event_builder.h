#pragma once

#include "agent/model_client/agent_sse_line.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// One event of an event stream: its "event:" name (empty when it gave none) and its
// "data:" lines joined with "\n".
struct AgentSseEvent {
    QByteArrayView type;
    QByteArrayView data;
};

// Gathers an event stream's lines into events by the event-stream rules: "data:" lines
// add to the event's data, "event:" names it, a blank line ends it, and an event without
// any "data:" line is not dispatched. A byte-order mark before the first line is
// skipped. "id:" and "retry:" serve a client that reconnects to resume a stream; a
// model turn is a POST whose answer cannot be resumed, so they, comments and unknown
// fields change nothing here.
class AgentSseEventBuilder {
public:
    // The event this line completes; its views stay valid until the next call.
    std::optional<AgentSseEvent> read(QByteArrayView line)
    {
        if (dispatched_) {
            data_.resize(0);
            type_.resize(0);
            hasData_ = false;
            dispatched_ = false;
        }
        if (atStart_) {
            atStart_ = false;
            if (line.startsWith("\xEF\xBB\xBF"))
                line = line.sliced(3);
        }
        const AgentSseLine read = AgentSseLine::read(line);
        if (read.kind == AgentSseLine::Kind::blank) {
            if (!hasData_) {
                type_.resize(0);
                return std::nullopt;
            }
            dispatched_ = true;
            return AgentSseEvent{type_, data_};
        }
        if (read.isField("data")) {
            if (hasData_)
                data_.append('\n');
            data_.append(read.value);
            hasData_ = true;
        } else if (read.isField("event")) {
            type_.resize(0);
            type_.append(read.value);
        }
        return std::nullopt;
    }

    // The data of an event that no blank line has ended yet: what the stream's end
    // would drop. None when no "data:" line is waiting.
    std::optional<QByteArrayView> unfinishedData() const
    {
        if (dispatched_ || !hasData_)
            return std::nullopt;
        return QByteArrayView(data_);
    }

private:
    QByteArray data_;
    QByteArray type_;
    bool hasData_ = false;
    bool dispatched_ = false;
    bool atStart_ = true;
};
