#pragma once

#include "agent/timeline/agent_question.h"
#include "ui/text/orvex_text_editing_controller.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// What the question card remembers of one pending question request: the chosen option
// labels per question (in the order chosen) and a free-answer field per question. A
// request with another call id starts clean, even when its questions reuse the ids; the
// same request keeps the user's choices across every change of the session.
class AgentQuestionCardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The panel controller owns the question card's state.")
    Q_PROPERTY(bool pending READ pending NOTIFY changed)
    Q_PROPERTY(QVariantList questions READ questions NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(bool answerable READ answerable NOTIFY changed)

public:
    explicit AgentQuestionCardState(QObject *parent = nullptr);

    // Prepares for the session's pending request (none: the card is empty).
    void sync(const std::optional<AgentQuestionRequest> &request);

    bool pending() const { return request_.has_value(); }
    // Per question: id, header, question, multiSelect and its options (label,
    // description, chosen).
    QVariantList questions() const;
    QString countText() const;
    // Every question has real typed text or a chosen option.
    bool answerable() const;

    // A tap on an option chip: single choice takes it alone, multiple choice toggles it;
    // either way the typed answer is cleared.
    Q_INVOKABLE void choose(const QString &questionId, const QString &label);
    Q_INVOKABLE OrvexTextEditingController *answerField(const QString &questionId) const;

    // Per question its typed answer, or else its chosen labels joined by "、".
    QList<AgentQuestionAnswer> answers() const;

Q_SIGNALS:
    void changed();

private:
    void reset();

    std::optional<AgentQuestionRequest> request_;
    QString callId_;
    QHash<QString, QStringList> chosen_;
    QHash<QString, OrvexTextEditingController *> fields_;
};
