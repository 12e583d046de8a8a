#pragma once

#include "agent/model_client/agent_model_decoding.h"
#include "agent/records/agent_model_turn.h"

#include <QString>
#include <nlohmann/json.hpp>

#include <functional>

// Builds one turn from a protocol's stream events. handle() may throw (an error event
// ends the call); finish() gives the turn, the empty-turn rule applied. Text and
// reasoning pieces go to their buffers and, as they arrive, to the callbacks.
// closed() tells whether the protocol's own closing event arrived: a stream that ends
// without it (and without "[DONE]") was cut, however cleanly its last event ended.
class AgentStreamAssembler {
public:
    using TextCallback = std::function<void(const QString &)>;

    AgentStreamAssembler(TextCallback onContent, TextCallback onReasoning)
        : onContent_(std::move(onContent)), onReasoning_(std::move(onReasoning))
    {
    }
    virtual ~AgentStreamAssembler() = default;

    virtual void handle(const nlohmann::ordered_json &event) = 0;
    virtual AgentModelTurn finish() = 0;
    virtual bool closed() const = 0;

protected:
    template<typename Piece>
    void appendContent(const Piece &piece)
    {
        AgentModelDecoding::appendStreamText(content_, piece, onContent_);
    }
    template<typename Piece>
    void appendReasoning(const Piece &piece)
    {
        AgentModelDecoding::appendStreamText(reasoning_, piece, onReasoning_);
    }

    QString content_;
    QString reasoning_;

private:
    TextCallback onContent_;
    TextCallback onReasoning_;
};
