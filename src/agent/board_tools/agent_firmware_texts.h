#pragma once

#include "agent/board_tools/agent_firmware_record.h"

#include <QList>
#include <QString>

// The texts the board agent's firmware side shows to the model and to the user.
namespace AgentFirmwareTexts {

// "1023 字节", "1.0 KB", "1.00 MB".
QString bytes(qint64 size);
// "1月3日 09:05", local time.
QString recordTime(const QDateTime &time);
// The flash tool's description with the newest records listed.
QString flashDescription(const QString &constantDescription, const QList<AgentFirmwareRecord> &records);

} // namespace AgentFirmwareTexts

// Trimmed, with leading 「『 and trailing 」』 removed: models often quote the name.
QString agentNormalizedRecordName(const QString &name);

// The record a flash by this name means: empty gives the newest; otherwise the first
// label equal to the name (or the name and a number), then one containing the name,
// then one contained in the name.
std::optional<AgentFirmwareRecord> agentFirmwareRecordNamed(const QList<AgentFirmwareRecord> &records,
                                                            const QString &name);
