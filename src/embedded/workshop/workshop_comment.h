#pragma once

#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>

// One comment on a workshop firmware. Every JSON object reads as a comment; a "userId"
// sent with it is not kept.
struct WorkshopComment {
    QString id; // the JSON value in text form: a numeric id becomes its decimal text
    QString username;
    QString body;
    QDateTime createdAt;

    static WorkshopComment fromJson(const nlohmann::ordered_json &value);

    bool operator==(const WorkshopComment &) const = default;
};
