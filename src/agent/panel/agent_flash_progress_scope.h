#pragma once

#include "agent/board_tools/agent_board_services.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

// The board flash's progress as the boards screen reports it, 0 to 1: one object the
// firmware cards read while a record is written.
class AgentFlashProgress : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)

public:
    using QObject::QObject;

    double value() const { return value_; }
    void setValue(double value);

Q_SIGNALS:
    void valueChanged();

private:
    double value_ = 0.0;
};

// What the boards screen hands down to the board agent's panel: the flash progress and
// the check whether a board can be flashed now. Panels follow it when the progress
// object is another one, or when it is the same and the check is another.
class AgentFlashProgressScope : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AgentFlashProgress *progress READ progress WRITE setProgress NOTIFY changed)

public:
    using FlashUnavailable = std::shared_ptr<const AgentFlashUnavailable>;

    using QObject::QObject;

    AgentFlashProgress *progress() const { return progress_; }
    void setProgress(AgentFlashProgress *progress);
    const FlashUnavailable &flashUnavailable() const { return flashUnavailable_; }
    // A check is the same one only when it is the same shared object.
    void setFlashUnavailable(FlashUnavailable check);
    void setFlashUnavailable(AgentFlashUnavailable check)
    {
        setFlashUnavailable(std::make_shared<const AgentFlashUnavailable>(std::move(check)));
    }

    // The scope's progress, or none without a scope (a panel outside the boards screen).
    static AgentFlashProgress *maybeOf(const AgentFlashProgressScope *scope);
    static FlashUnavailable flashUnavailableOf(const AgentFlashProgressScope *scope);

Q_SIGNALS:
    void changed();

private:
    QPointer<AgentFlashProgress> progress_;
    FlashUnavailable flashUnavailable_;
};
