#pragma once

#include "agent/records/agent_tool_call.h"

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

// One answer option of a question the model asks through AskUserQuestion.
struct AgentQuestionOption {
    QString label; // trimmed, non-empty
    QString description;

    // A plain string, or an object with "label" (or "title") and "description" (or "detail").
    static std::optional<AgentQuestionOption> fromJson(const nlohmann::ordered_json &value);

    bool operator==(const AgentQuestionOption &) const = default;
};

struct AgentQuestion {
    static constexpr int kMaxOptions = 4;
    static constexpr int kMaxHeaderLength = 12;

    QString id;
    QString header;
    QString question;
    QList<AgentQuestionOption> options; // 2 to 4
    bool multiSelect = false;

    // position: the entry's 0-based index in the call's "questions" array, used for
    // the default id and header.
    static std::optional<AgentQuestion> fromJson(const nlohmann::ordered_json &value, int position);

    bool operator==(const AgentQuestion &) const = default;
};

// The questions of one pending AskUserQuestion call.
struct AgentQuestionRequest {
    static constexpr int kMaxQuestions = 4;

    AgentToolCall call;
    QList<AgentQuestion> questions; // 1 to 4

    bool operator==(const AgentQuestionRequest &) const = default;
};

// The user's answer to one question: the question's text and the typed answer or the
// chosen options' labels.
struct AgentQuestionAnswer {
    QString question;
    QString answer;

    // The tool output that reports the answers to the model.
    static QString toolOutput(const QList<AgentQuestionAnswer> &answers);

    bool operator==(const AgentQuestionAnswer &) const = default;
};
