#pragma once

#include "embedded/catalog/embedded_catalog.h"
#include "embedded/workshop/workshop_media.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <optional>

// One firmware published in the workshop, as the server describes it. Immutable: a new
// like state is a new record (withLike).
struct WorkshopFirmware {
    QString id;
    QString userId;
    QString username;
    QString name;
    QString description;
    QString chip; // as sent; see chipFamily()
    qint64 offset = 0;
    bool erase = false;
    qint64 size = 0;
    QString sha256;
    qint64 downloads = 0;
    QDateTime createdAt;
    QStringList productIds; // trimmed, without empty texts or repeats
    QString status;
    qint64 likes = 0;
    bool likedByMe = false;
    std::optional<WorkshopMedia> cover;
    QList<WorkshopMedia> images; // by sort order

    // None unless "id", "name" and "chip" are JSON texts (empty texts pass); every
    // other field falls back to its default when missing or of another kind.
    static std::optional<WorkshopFirmware> tryParse(const nlohmann::ordered_json &value);

    std::optional<EmbeddedChipFamily> chipFamily() const { return tryParseEmbeddedChipFamily(chip); }
    bool flashSupported() const { return chipFamily().has_value(); }
    bool hasProductTargets() const { return !productIds.isEmpty(); }
    bool isApproved() const { return status == QLatin1String("approved"); }

    WorkshopFirmware withLike(bool liked, qint64 likeCount) const;

    bool operator==(const WorkshopFirmware &) const = default;
};
