#pragma once

#include "auth/client/app_user.h"
#include "common/orvex_exception.h"
#include "common/saved_device.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

// Another user's public face.
struct PublicProfile {
    QString username;
    QDateTime createdAt;
    QString bio;
    std::optional<QByteArray> avatar;
};

// A required value of an account record that is missing or of the wrong JSON type.
class AuthRecordTypeError : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};

namespace AuthRecords {

using Json = nlohmann::ordered_json;

QString jsonText(const Json &value);
Json toJson(const QString &text);

// Readers throw AuthRecordTypeError for a missing or mistyped required value and
// IsoDateFormatError for a date of the wrong shape.
AppUser appUserFromJson(const Json &value);

// None when "username" or "createdAt" is not a text (or the value is not an object).
std::optional<PublicProfile> publicProfileFromJson(const Json &value);

SavedDevice savedDeviceFromJson(const Json &value);
Json savedDeviceToJson(const SavedDevice &device);

} // namespace AuthRecords
