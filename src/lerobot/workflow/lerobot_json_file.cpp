/*
 * Reads and parses JSON without exceptions, and answers the file checks made before such reads.
 */
#include "lerobot/workflow/lerobot_json_file.h"

#include <QFile>
#include <QFileInfo>

std::optional<nlohmann::ordered_json> readLeRobotJsonFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll can return partial bytes after a failed read; without this check they would be
    // parsed as the whole file.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    auto value = nlohmann::ordered_json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

bool leRobotFileExists(const QString &path) { return QFileInfo(path).isFile(); }

bool leRobotFolderExists(const QString &path) { return QFileInfo(path).isDir(); }
