#pragma once

#include "embedded/flash/agent_build_artifact.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

// One kept build of the board agent: its images live in the firmware store's folder
// named by the id, each under "<position>_<file name>".
struct AgentFirmwareRecord {
    using Json = nlohmann::ordered_json;

    QString id;
    QString label;
    QDateTime createdAt;
    qint64 totalBytes = 0;
    QList<AgentBuildArtifact> artifacts;

    // "fw_" and the time in microseconds since the epoch, in base 36.
    static QString newId(const QDateTime &now);

    // The manifest form: {"id", "label", "createdAt" (ms), "totalBytes", "artifacts":
    // [{"offset", "role", "name"}]}.
    Json toJson() const;

    // Absent for an object that is no record, including one whose id or image names
    // could not be used as one folder or file name inside the store. Throws
    // AgentFormatException for a present "label", "role" or "totalBytes" of the wrong
    // type: that ends the reading of the whole source.
    static std::optional<AgentFirmwareRecord> tryParse(const Json &value, const QString &storeFolder);

    bool operator==(const AgentFirmwareRecord &) const = default;
};

// The records of a manifest or service list, in order. Elements that are no record are
// skipped; a malformed one ends the reading and the records before it are kept.
QList<AgentFirmwareRecord> readAgentFirmwareRecords(const nlohmann::ordered_json &list, const QString &storeFolder);

// The file of an image inside the store, when id and name are plain names and the
// result (links resolved) stays inside the store; else nothing.
std::optional<QString> agentFirmwareStoreFile(const QString &storeFolder, const QString &id, const QString &name);

// The record's folder inside the store, under the same rules.
std::optional<QString> agentFirmwareStoreFolder(const QString &storeFolder, const QString &id);

// A file name made usable inside the store: characters other than letters, digits,
// ".", "_" and "-" become "_".
QString agentFirmwareSafeName(const QString &name);
