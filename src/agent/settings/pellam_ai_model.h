#pragma once

#include <QList>
#include <QString>

#include <optional>

// One model alias of the account service's AI gateway.
struct PellamAiModel {
    QString id;
    QString label;
    QString description;
};

// The gateway's three aliases, in menu order.
const QList<PellamAiModel> &pellamAiModels();

// The default model, also used for generated conversation titles.
inline constexpr auto kPellamAiDefaultModel = "vx-7.1-flint";

// The alias a name stands for: "flint", "7.1-flint" and " VX-7.1-Flint " all give
// "vx-7.1-flint"; any other model's name gives none.
std::optional<QString> pellamAiCanonicalModel(const QString &name);
bool isPellamAiModel(const QString &name);
// The alias's label, the default model's label for an empty name, else the name trimmed.
QString pellamAiModelLabel(const QString &name);
