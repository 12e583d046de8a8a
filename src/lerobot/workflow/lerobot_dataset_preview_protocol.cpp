/*
 * Turns marker lines from the preview process into typed values. Each parser cuts the JSON object
 * out of the line, reads its members through tolerant helpers and then rejects the whole line if a
 * required value is absent or out of range. The helpers accept a null pointer for an absent
 * member, so lookups can be passed straight to them. A separate function maps error codes to the
 * text shown.
 */
#include "lerobot/workflow/lerobot_dataset_preview_protocol.h"

#include "lerobot/profile/lerobot_json_values.h"

using LeRobotJsonValues::Json;
using LeRobotJsonValues::textOf;

namespace {

// The JSON object behind the first occurrence of marker in line.
std::optional<Json> decodeMarker(const QString &line, const char *marker)
{
    const qsizetype at = line.indexOf(QLatin1String(marker));
    if (at < 0)
        return std::nullopt;
    // The payload runs to the end of the line, so a log prefix is dropped but text after the
    // object makes the parse fail.
    const QByteArray payload = line.mid(at + qsizetype(qstrlen(marker))).trimmed().toUtf8();
    Json value = Json::parse(payload.begin(), payload.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded() || !value.is_object())
        return std::nullopt;
    return value;
}

// The pointer refers into object, so the decoded object must outlive its use.
const Json *memberOf(const Json &object, const char *key)
{
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// Accepts numbers and numeric texts: 3.7 gives 3 and "12" gives 12, while -1 gives none.
std::optional<qint64> nonNegativeInt(const Json *value)
{
    if (!value)
        return std::nullopt;
    std::optional<qint64> number = LeRobotJsonValues::truncatedNumber(*value);
    if (!number && value->is_string())
        number = LeRobotJsonValues::parseWholeNumber(QString::fromStdString(value->get<std::string>()));
    if (!number || *number < 0)
        return std::nullopt;
    return number;
}

// Zero is refused as well, which keeps the frame count and rate at 1 or more.
std::optional<qint64> positiveInt(const Json *value)
{
    const auto number = nonNegativeInt(value);
    return number && *number > 0 ? number : std::nullopt;
}

// Anything but an array gives an empty list. Items that are neither numbers nor numeric texts are
// left out, so [0.5, "1.5", "x"] gives two values and the list can be shorter than the array.
QList<double> doubleList(const Json *value)
{
    QList<double> numbers;
    if (!value || !value->is_array())
        return numbers;
    for (const Json &item : *value) {
        if (item.is_number()) {
            numbers << item.get<double>();
            continue;
        }
        bool ok = false;
        const double parsed = textOf(item).toDouble(&ok);
        if (ok)
            numbers << parsed;
    }
    return numbers;
}

// A null member counts as missing.
QString trimmedText(const Json *value) { return value && !value->is_null() ? textOf(*value).trimmed() : QString(); }

} // namespace

std::optional<LeRobotDatasetPreviewMetadata> parseLeRobotDatasetPreviewMetadata(const QString &line)
{
    const auto object = decodeMarker(line, LeRobotDatasetPreviewMarkers::kMetadata);
    if (!object)
        return std::nullopt;
    const auto totalFrames = positiveInt(memberOf(*object, "totalFrames"));
    const auto fps = positiveInt(memberOf(*object, "fps"));
    const QString selected = trimmedText(memberOf(*object, "selectedCamera"));
    QStringList keys;
    if (const Json *list = memberOf(*object, "cameraKeys"); list && list->is_array()) {
        for (const Json &item : *list) {
            const QString key = trimmedText(&item);
            if (!key.isEmpty())
                keys << key;
        }
    }
    // A selected camera missing from the list rejects the line, which also covers an absent or
    // empty list.
    if (!totalFrames || !fps || selected.isEmpty() || !keys.contains(selected))
        return std::nullopt;
    return LeRobotDatasetPreviewMetadata{*totalFrames, *fps, keys, selected};
}

std::optional<LeRobotDatasetPreviewFrameState> parseLeRobotDatasetPreviewFrame(const QString &line)
{
    const auto object = decodeMarker(line, LeRobotDatasetPreviewMarkers::kFrame);
    if (!object)
        return std::nullopt;
    const auto index = nonNegativeInt(memberOf(*object, "index"));
    // Only the index is required; a frame without state or action is still accepted, with empty
    // lists.
    if (!index)
        return std::nullopt;
    return LeRobotDatasetPreviewFrameState{*index, doubleList(memberOf(*object, "state")),
                                           doubleList(memberOf(*object, "action"))};
}

std::optional<QString> parseLeRobotDatasetPreviewError(const QString &line)
{
    const auto object = decodeMarker(line, LeRobotDatasetPreviewMarkers::kError);
    if (!object)
        return std::nullopt;
    const QString text = trimmedText(memberOf(*object, "code"));
    // A blank or missing code makes this no error line at all, rather than an error with an empty
    // code.
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QString leRobotDatasetPreviewErrorMessage(const QString &code)
{
    if (code == QStringLiteral("dataset"))
        return QStringLiteral("无法读取这条示范，请先重新验证数据。");
    if (code == QStringLiteral("camera"))
        return QStringLiteral("这条示范没有可预览的相机画面。");
    if (code == QStringLiteral("empty"))
        return QStringLiteral("这条示范没有保存完整画面。");
    if (code == QStringLiteral("frame"))
        return QStringLiteral("读取画面时发生错误，请重新验证数据后重试。");
    // Codes not listed above still get a general message.
    return QStringLiteral("无法打开示范预览。");
}
