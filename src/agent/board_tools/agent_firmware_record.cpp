/*
 * Turns kept builds into manifest JSON and back, and maps ids and image names to paths inside the
 * firmware store. Only bare file names are written out, so reading needs the store folder to
 * rebuild each image path. Reading fails in two ways: an entry that is no record is skipped, while
 * an optional field of the wrong type throws and stops the list. Paths are resolved by a workspace
 * rooted at the store, and its refusal becomes an absent value.
 */
#include "agent/board_tools/agent_firmware_record.h"

#include "agent/board_tools/agent_embedded_workspace.h"
#include "agent/board_tools/agent_workspace_exception.h"
#include "agent/records/agent_format_exception.h"
#include "agent/records/agent_json.h"

#include <QDir>
#include <QFileInfo>

namespace {

using Json = nlohmann::ordered_json;

// Used for optional fields that are present with the wrong type; a required field that is missing
// or mistyped gives nullopt instead.
[[noreturn]] void malformed()
{
    throw AgentFormatException(QStringLiteral("固件清单中的记录格式不正确。"));
}

// The store as a guard: its own real location, so a link inside it cannot lead out.
std::optional<QString> insideStore(const QString &storeFolder, const QString &relative)
{
    // canonicalFilePath() is empty while the store folder does not exist, so the cleaned path then
    // serves as the root. The product stays empty because only path resolution is used here.
    const QString canonical = QFileInfo(storeFolder).canonicalFilePath();
    const AgentEmbeddedWorkspace store(canonical.isEmpty() ? QDir::cleanPath(storeFolder) : canonical, QString());
    try {
        return store.resolveFile(relative);
    } catch (const AgentWorkspaceException &) {
        return std::nullopt;
    }
}

} // namespace

QString AgentFirmwareRecord::newId(const QDateTime &now)
{
    // Milliseconds are scaled by 1000, so two times within the same millisecond give the same id.
    // One millisecond after the epoch becomes 1000, which is 27 * 36 + 28 or "rs" in base 36,
    // giving "fw_rs".
    return QStringLiteral("fw_") + QString::number(now.toMSecsSinceEpoch() * 1000, 36);
}

Json AgentFirmwareRecord::toJson() const
{
    // The folder part of each image path is dropped; tryParse() puts it back from the store folder
    // and the id.
    Json images = Json::array();
    for (const AgentBuildArtifact &artifact : artifacts)
        images.push_back(Json{{"offset", artifact.offset},
                              {"role", artifact.role.toStdString()},
                              {"name", QFileInfo(artifact.file).fileName().toStdString()}});
    return Json{{"id", id.toStdString()},
                {"label", label.toStdString()},
                {"createdAt", createdAt.toMSecsSinceEpoch()},
                {"totalBytes", totalBytes},
                {"artifacts", std::move(images)}};
}

std::optional<AgentFirmwareRecord> AgentFirmwareRecord::tryParse(const Json &value, const QString &storeFolder)
{
    if (!value.is_object())
        return std::nullopt;
    const Json *id = AgentJson::member(value, "id");
    const Json *createdAt = AgentJson::member(value, "createdAt");
    const Json *artifacts = AgentJson::member(value, "artifacts");
    if (!id || !id->is_string() || !createdAt || !createdAt->is_number() || !artifacts || !artifacts->is_array())
        return std::nullopt;
    if (artifacts->empty())
        return std::nullopt;

    AgentFirmwareRecord record;
    // Set before the images are read, because each image path is built from the id.
    record.id = AgentJson::fromStd(id->get<std::string>());
    for (const Json &image : *artifacts) {
        const Json *offset = AgentJson::member(image, "offset");
        const Json *name = AgentJson::member(image, "name");
        if (!image.is_object() || !offset || !offset->is_number() || !name || !name->is_string())
            return std::nullopt;
        const Json *role = AgentJson::member(image, "role");
        if (role && !role->is_string())
            malformed();
        const std::optional<QString> file =
            agentFirmwareStoreFile(storeFolder, record.id, AgentJson::fromStd(name->get<std::string>()));
        // One unusable image name drops the whole record, so a record is never returned with part
        // of its images.
        if (!file)
            return std::nullopt;
        // Numbers are read as double, so 65536 and 65536.0 both give 65536.
        record.artifacts.append(AgentBuildArtifact{qint64(offset->get<double>()), *file,
                                                   role ? AgentJson::fromStd(role->get<std::string>())
                                                        : QStringLiteral("app")});
    }
    const Json *label = AgentJson::member(value, "label");
    if (label && !label->is_string())
        malformed();
    record.label = label ? AgentJson::fromStd(label->get<std::string>()) : QStringLiteral("固件");
    const Json *total = AgentJson::member(value, "totalBytes");
    if (total && !total->is_number())
        malformed();
    record.totalBytes = total ? qint64(total->get<double>()) : 0;
    record.createdAt = QDateTime::fromMSecsSinceEpoch(qint64(createdAt->get<double>()));
    return record;
}

QList<AgentFirmwareRecord> readAgentFirmwareRecords(const Json &list, const QString &storeFolder)
{
    QList<AgentFirmwareRecord> records;
    if (!list.is_array())
        return records;
    // The try surrounds the whole loop: of a good, a malformed and another good element, only the
    // first is returned.
    try {
        for (const Json &element : list) {
            if (auto record = AgentFirmwareRecord::tryParse(element, storeFolder))
                records.append(std::move(*record));
        }
    } catch (const AgentFormatException &) {
        // The records read so far stand.
    }
    return records;
}

std::optional<QString> agentFirmwareStoreFile(const QString &storeFolder, const QString &id, const QString &name)
{
    // Both parts are checked before they are joined, so the "/" added below is the only separator
    // in the relative path.
    if (!AgentEmbeddedWorkspace::isSafeComponent(id) || !AgentEmbeddedWorkspace::isSafeComponent(name))
        return std::nullopt;
    return insideStore(storeFolder, id + QLatin1Char('/') + name);
}

std::optional<QString> agentFirmwareStoreFolder(const QString &storeFolder, const QString &id)
{
    if (!AgentEmbeddedWorkspace::isSafeComponent(id))
        return std::nullopt;
    return insideStore(storeFolder, id);
}

QString agentFirmwareSafeName(const QString &name)
{
    QString safe = name;
    // Each UTF-16 unit is replaced on its own, so the length stays the same: "固件 1.bin" becomes
    // "___1.bin". Different names can become equal, as "a b" and "a_b" do, and ".." passes
    // unchanged, to be refused by isSafeComponent().
    for (QChar &c : safe) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                           || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')
                           || c == QLatin1Char('_') || c == QLatin1Char('-');
        if (!plain)
            c = QLatin1Char('_');
    }
    return safe;
}
