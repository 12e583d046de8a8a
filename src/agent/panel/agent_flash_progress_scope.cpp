/*
 * Holds the shared flash progress and the flash check, signalling only when a setter brings a
 * different value or object; the static readers accept a null scope and then give null.
 */
#include "agent/panel/agent_flash_progress_scope.h"

void AgentFlashProgress::setValue(double value)
{
    if (value == value_)
        return;
    value_ = value;
    Q_EMIT valueChanged();
}

void AgentFlashProgressScope::setProgress(AgentFlashProgress *progress)
{
    if (progress == progress_.data())
        return;
    progress_ = progress;
    Q_EMIT changed();
}

void AgentFlashProgressScope::setFlashUnavailable(FlashUnavailable check)
{
    // Compares pointers, not behaviour: the overload taking a plain check wraps it in a new shared
    // object, so it counts as a change each time.
    if (check == flashUnavailable_)
        return;
    flashUnavailable_ = std::move(check);
    Q_EMIT changed();
}

AgentFlashProgress *AgentFlashProgressScope::maybeOf(const AgentFlashProgressScope *scope)
{
    return scope ? scope->progress() : nullptr;
}

AgentFlashProgressScope::FlashUnavailable AgentFlashProgressScope::flashUnavailableOf(const AgentFlashProgressScope *scope)
{
    return scope ? scope->flashUnavailable() : nullptr;
}
