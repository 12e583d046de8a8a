/*
 * Checks a calibration file in stages and returns the first problem found as a status with a
 * message for the user. The stages run from file to UTF-8 text, JSON object, joint names and
 * finally each joint's values, and each relies on the one before. Only a file that passes them all
 * is reported as ready.
 */
#include "lerobot/devices/lerobot_calibration_inspection.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>

namespace {

// The key is the joint's member name in the JSON; the label is UTF-8 text that opens the error
// messages.
struct Joint {
    const char *key;
    qint64 servoId;
    const char *label;
};

// The order decides which joint is reported when several are wrong.
constexpr Joint kJoints[] = {
    {"shoulder_pan", 1, "底座旋转关节"}, {"shoulder_lift", 2, "肩部抬升关节"}, {"elbow_flex", 3, "肘部关节"},
    {"wrist_flex", 4, "腕部俯仰关节"},   {"wrist_roll", 5, "腕部旋转关节"},    {"gripper", 6, "夹爪关节"},
};

// Integers stay, whole finite numbers become integers, anything else is read as the
// text of an integer; null and unreadable values are none.
std::optional<qint64> integerOf(const nlohmann::ordered_json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    if (found->is_number_integer())
        return found->get<qint64>();
    if (found->is_number_float()) {
        // The bound stays below the qint64 limit of about 9.22e18, since casting a larger double
        // is undefined. 2048.0 becomes 2048, while 2048.5 falls through to the text route and ends
        // as none.
        const double value = found->get<double>();
        if (std::isfinite(value) && std::trunc(value) == value && std::abs(value) < 9.0e18)
            return static_cast<qint64>(value);
    }
    // A string "12" is read as 12; true, arrays and objects are dumped to text that toLongLong
    // rejects.
    const std::string text = found->is_string() ? found->get<std::string>() : found->dump();
    bool ok = false;
    const qint64 value = QString::fromStdString(text).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

LeRobotCalibrationInspection invalid(const QString &path, QString message)
{
    return {LeRobotCalibrationStatus::invalid, path, std::move(message)};
}

} // namespace

LeRobotCalibrationInspection inspectSoArm101CalibrationFile(const QString &path)
{
    // A directory at this path also counts as missing.
    if (!QFileInfo(path).isFile())
        return {LeRobotCalibrationStatus::missing, path, QStringLiteral("没有找到当前机械臂 ID 对应的校准文件。")};
    const QString unreadable = QStringLiteral("校准文件无法读取或内容已损坏。");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return invalid(path, unreadable);
    const QByteArray bytes = file.readAll();
    // Stateless makes a multi-byte sequence cut off at the end an error instead of being held back
    // for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError() || file.error() != QFileDevice::NoError)
        return invalid(path, unreadable);
    const std::string content = text.toStdString();
    // With exceptions turned off, bad JSON comes back as a discarded value.
    const auto value = nlohmann::ordered_json::parse(content, nullptr, false);
    if (value.is_discarded())
        return invalid(path, unreadable);
    if (!value.is_object())
        return invalid(path, QStringLiteral("校准文件格式不正确。"));
    // Six members that include all six known keys leave no room for an extra joint, and the at()
    // lookups below cannot throw.
    bool allJoints = value.size() == 6;
    for (const Joint &joint : kJoints)
        allJoints = allJoints && value.contains(joint.key);
    if (!allJoints)
        return invalid(path, QStringLiteral("校准文件没有包含 SO-ARM101 的全部 6 个关节。"));

    for (const Joint &joint : kJoints) {
        const auto motor = [&](const QString &reason) {
            return invalid(path, QString::fromUtf8(joint.label) + reason + QStringLiteral("。"));
        };
        const auto &entry = value.at(joint.key);
        if (!entry.is_object())
            return motor(QStringLiteral("缺少校准参数"));
        const auto id = integerOf(entry, "id");
        const auto driveMode = integerOf(entry, "drive_mode");
        const auto homingOffset = integerOf(entry, "homing_offset");
        const auto rangeMin = integerOf(entry, "range_min");
        const auto rangeMax = integerOf(entry, "range_max");
        // An id below 1 counts as incomplete, not as a mismatch. Drive mode and homing offset only
        // have to be readable; their values are not checked.
        if (!id || *id < 1 || !driveMode || !homingOffset || !rangeMin || !rangeMax)
            return motor(QStringLiteral("参数不完整"));
        if (*id != joint.servoId)
            return motor(QStringLiteral("舵机 ID 应为 ") + QString::number(joint.servoId) + QStringLiteral("，当前为 ")
                         + QString::number(*id));
        // Equal limits fail too: 2048 to 2048 means no movement was recorded.
        if (*rangeMin >= *rangeMax)
            return motor(QStringLiteral("没有记录有效活动范围"));
    }
    return {LeRobotCalibrationStatus::ready, path, QStringLiteral("已验证全部 6 个关节的校准数据。")};
}
