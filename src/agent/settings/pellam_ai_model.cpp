/*
 * Keeps the list of gateway model aliases and resolves loosely typed names to it. The label and
 * membership functions both go through pellamAiCanonicalModel, so they agree on what counts as an
 * alias.
 */
#include "agent/settings/pellam_ai_model.h"

const QList<PellamAiModel> &pellamAiModels()
{
    static const QList<PellamAiModel> models{
        {QStringLiteral("vx-7.1-ember"), QStringLiteral("VX-7.1 Ember"), QStringLiteral("最强推理，慢而准")},
        {QStringLiteral("vx-7.1-cinder"), QStringLiteral("VX-7.1 Cinder"), QStringLiteral("长上下文与大改动，稳")},
        {QStringLiteral("vx-7.1-flint"), QStringLiteral("VX-7.1 Flint"), QStringLiteral("日常开发与对话，响应快")},
    };
    return models;
}

std::optional<QString> pellamAiCanonicalModel(const QString &name)
{
    const QString wanted = name.trimmed().toLower();
    if (wanted.isEmpty())
        return std::nullopt;
    // A full id is tried against the whole list before any short form, so an exact match wins.
    for (const PellamAiModel &model : pellamAiModels())
        if (model.id == wanted)
            return model.id;
    // The added '-' makes the match start at a name part: "flint" fits "vx-7.1-flint", but "lint"
    // does not.
    for (const PellamAiModel &model : pellamAiModels())
        if (model.id.endsWith(u'-' + wanted))
            return model.id;
    return std::nullopt;
}

bool isPellamAiModel(const QString &name) { return pellamAiCanonicalModel(name).has_value(); }

QString pellamAiModelLabel(const QString &name)
{
    const QString trimmed = name.trimmed();
    // Only the lookup uses the default for an empty name; an unknown name comes back trimmed, in
    // its own case.
    const std::optional<QString> alias = pellamAiCanonicalModel(trimmed.isEmpty() ? QString::fromLatin1(kPellamAiDefaultModel) : trimmed);
    if (!alias)
        return trimmed;
    for (const PellamAiModel &model : pellamAiModels())
        if (model.id == *alias)
            return model.label;
    return trimmed;
}
