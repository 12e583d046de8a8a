#pragma once

#include "lerobot/output/lerobot_prompt_hint.h"

#include <QString>

#include <optional>

// The prompt of lerobot-find-port, lerobot-setup-motors or lerobot-calibrate that text
// ends with; the last line that is one wins.
std::optional<LeRobotPromptHint> interpretLeRobotPrompt(const QString &text);

// Collects a task's output until it holds a prompt, so that a prompt split over chunks
// is still seen, and reports each prompt once.
class LeRobotPromptAccumulator {
public:
    std::optional<LeRobotPromptHint> add(const QString &chunk);
    const QString &tail() const { return tail_; }

private:
    QString tail_;
};
