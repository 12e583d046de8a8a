/*
 * Keeps the user's picks and typed text for one pending question request and turns them into
 * answers. sync() has to run first: it gives each question an entry in chosen_ and a text field in
 * fields_, and choose(), answerable() and answers() look questions up there by id. Typing and
 * choosing both end in changed(), which makes the bound properties read again.
 */
#include "agent/panel/agent_question_card_state.h"

#include "ui/text/orvex_text_editing_controller.h"

AgentQuestionCardState::AgentQuestionCardState(QObject *parent) : QObject(parent) {}

void AgentQuestionCardState::sync(const std::optional<AgentQuestionRequest> &request)
{
    if (!request) {
        if (request_) {
            // Two different resets: this one drops the stored request, the next clears the
            // choices, fields and call id but leaves request_ alone.
            request_.reset();
            reset();
            Q_EMIT changed();
        }
        return;
    }
    // The call id decides whether this is still the same request. If so, only the request data is
    // replaced, so picks and half-typed text survive repeated syncs.
    if (request_ && request->call.id == callId_) {
        request_ = request;
        return;
    }
    reset();
    request_ = request;
    callId_ = request->call.id;
    for (const AgentQuestion &question : request->questions) {
        // The empty entry also registers the id as known, which choose() checks before it touches
        // chosen_.
        chosen_.insert(question.id, {});
        auto *field = new OrvexPlainTextEditingController(this);
        // Typing alone can make the card answerable, so each edit has to announce a change.
        connect(field, &OrvexTextEditingController::textChanged, this, &AgentQuestionCardState::changed);
        fields_.insert(question.id, field);
    }
    Q_EMIT changed();
}

void AgentQuestionCardState::reset()
{
    // The fields are children of this object and would otherwise live on until it is destroyed,
    // piling up with each new request.
    qDeleteAll(fields_);
    fields_.clear();
    chosen_.clear();
    callId_.clear();
}

QVariantList AgentQuestionCardState::questions() const
{
    QVariantList list;
    if (!request_)
        return list;
    for (const AgentQuestion &question : request_->questions) {
        QVariantList options;
        const QStringList chosen = chosen_.value(question.id);
        for (const AgentQuestionOption &option : question.options)
            options.append(QVariantMap{{QStringLiteral("label"), option.label},
                                       {QStringLiteral("description"), option.description},
                                       {QStringLiteral("chosen"), chosen.contains(option.label)}});
        list.append(QVariantMap{{QStringLiteral("id"), question.id},
                                {QStringLiteral("header"), question.header},
                                {QStringLiteral("question"), question.question},
                                {QStringLiteral("multiSelect"), question.multiSelect},
                                {QStringLiteral("options"), options}});
    }
    return list;
}

QString AgentQuestionCardState::countText() const
{
    return request_ ? QString::number(request_->questions.size()) + QStringLiteral(" 个问题") : QString();
}

bool AgentQuestionCardState::answerable() const
{
    if (!request_)
        return false;
    for (const AgentQuestion &question : request_->questions) {
        const OrvexTextEditingController *field = fields_.value(question.id);
        // Text of spaces only counts as not typed, the same test answers() uses, so an answerable
        // card yields no blank answer from an untouched question.
        const bool typed = field && !field->text().trimmed().isEmpty();
        if (!typed && chosen_.value(question.id).isEmpty())
            return false;
    }
    return true;
}

void AgentQuestionCardState::choose(const QString &questionId, const QString &label)
{
    // The second check turns away unknown ids; without it the [] access below would insert an
    // entry for a question that does not exist.
    if (!request_ || !chosen_.contains(questionId))
        return;
    const auto question = std::find_if(request_->questions.cbegin(), request_->questions.cend(),
                                       [&](const AgentQuestion &q) { return q.id == questionId; });
    QStringList &chosen = chosen_[questionId];
    if (question != request_->questions.cend() && question->multiSelect) {
        // removeOne() returns false when the label was not chosen yet, so a single call both tests
        // and unpicks. With "A" and "B" chosen, tapping "A" leaves "B", and tapping it again gives
        // "B", "A".
        if (!chosen.removeOne(label))
            chosen.append(label);
    } else {
        chosen = {label};
    }
    // Typed text outranks chosen labels in answers(), so leftover text would hide the option just
    // tapped.
    if (OrvexTextEditingController *field = fields_.value(questionId))
        field->clear();
    Q_EMIT changed();
}

OrvexTextEditingController *AgentQuestionCardState::answerField(const QString &questionId) const
{
    return fields_.value(questionId);
}

QList<AgentQuestionAnswer> AgentQuestionCardState::answers() const
{
    QList<AgentQuestionAnswer> answers;
    if (!request_)
        return answers;
    for (const AgentQuestion &question : request_->questions) {
        const OrvexTextEditingController *field = fields_.value(question.id);
        QString answer = field ? field->text().trimmed() : QString();
        // Labels are used only when no text remains after trimming: " x " gives "x" whatever is
        // chosen, while no text with "A" and "B" chosen gives "A、B".
        if (answer.isEmpty())
            answer = chosen_.value(question.id).join(QStringLiteral("、"));
        answers.append({question.question, answer});
    }
    return answers;
}
