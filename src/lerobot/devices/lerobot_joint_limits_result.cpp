/*
 * Finds the marked JSON line in captured output, checks its shape and turns it into a result that
 * can word itself as one sentence. The last marked line alone decides: if it is malformed, no
 * earlier one is tried. The list readers answer an empty list for a missing or wrongly typed
 * field, so it is the size checks in the parser that reject such data.
 */
#include "lerobot/devices/lerobot_joint_limits_result.h"

#include <QRegularExpression>
#include <nlohmann/json.hpp>

#include <cmath>

namespace {

// The trailing space belongs to the marker, so the JSON starts right after it.
const QString kMarker = QStringLiteral("ORVEXDECK_JOINT_LIMITS_RESULT ");

// A JSON string gives its content without quotes; other values give their JSON text, so the number
// 12 becomes "12".
QString elementText(const nlohmann::ordered_json &value)
{
    return QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump());
}

// Numbers as they are, anything else read from its text; one unreadable element
// empties the list.
QList<double> numbersOf(const nlohmann::ordered_json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_array())
        return {};
    QList<double> numbers;
    for (const auto &element : *found) {
        if (element.is_number()) {
            numbers << element.get<double>();
            continue;
        }
        bool ok = false;
        // The string "0.25" is accepted as 0.25, while true or null reads as a word and empties
        // the list.
        const double value = elementText(element).trimmed().toDouble(&ok);
        if (!ok)
            return {};
        numbers << value;
    }
    return numbers;
}

QStringList stringsOf(const nlohmann::ordered_json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_array())
        return {};
    QStringList strings;
    for (const auto &element : *found)
        strings << elementText(element);
    return strings;
}

QString axisRange(const QList<double> &minimum, const QList<double> &maximum, qsizetype axis)
{
    // Parsed results have three entries per list, but a default-constructed one has none, and its
    // axes are then worded as unknown.
    if (axis >= minimum.size() || axis >= maximum.size())
        return QStringLiteral("未知");
    return QString::number(minimum.at(axis), 'f', 3) + QStringLiteral(" 至 ") + QString::number(maximum.at(axis), 'f', 3);
}

} // namespace

QString LeRobotJointLimitsResult::summary() const
{
    return (interrupted ? QStringLiteral("已提前停止并保留有效数据") : QStringLiteral("采样完成")) + QStringLiteral("，共记录 ")
           + QString::number(jointNames.size()) + QStringLiteral(" 个关节。末端活动范围：X ")
           + axisRange(minEndEffector, maxEndEffector, 0) + QStringLiteral("，Y ") + axisRange(minEndEffector, maxEndEffector, 1)
           + QStringLiteral("，Z ") + axisRange(minEndEffector, maxEndEffector, 2) + QStringLiteral(" 米。");
}

std::optional<LeRobotJointLimitsResult> parseLeRobotJointLimitsResult(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text.split(breaks);
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        // The marker may stand anywhere in the line, so text printed before it on the same line
        // does no harm.
        const qsizetype at = line->indexOf(kMarker);
        if (at < 0)
            continue;
        const std::string json = line->mid(at + kMarker.size()).trimmed().toStdString();
        nlohmann::ordered_json value;
        try {
            value = nlohmann::ordered_json::parse(json);
        } catch (const nlohmann::json::parse_error &) {
            return std::nullopt;
        }
        // The field lookups below need an object; valid JSON such as a bare number or an array
        // ends here.
        if (!value.is_object())
            return std::nullopt;
        const QStringList names = stringsOf(value, "jointNames");
        if (names.isEmpty())
            return std::nullopt;
        // Joint positions are checked for their count but not kept: six names need six minima and
        // six maxima.
        if (numbersOf(value, "minJointPositions").size() != names.size()
            || numbersOf(value, "maxJointPositions").size() != names.size())
            return std::nullopt;
        const QList<double> minimum = numbersOf(value, "minEndEffector");
        const QList<double> maximum = numbersOf(value, "maxEndEffector");
        if (minimum.size() != 3 || maximum.size() != 3)
            return std::nullopt;
        LeRobotJointLimitsResult result{names, minimum, maximum, false, std::nullopt};
        const auto interrupted = value.find("interrupted");
        // Only a JSON true counts as interrupted; a missing field or the string "true" leaves it
        // false.
        result.interrupted = interrupted != value.end() && interrupted->is_boolean() && interrupted->get<bool>();
        const auto saved = value.find("savedPath");
        // A missing, null or blank path leaves savedPath unset, so callers need to test only the
        // optional.
        if (saved != value.end() && !saved->is_null()) {
            const QString path = elementText(*saved).trimmed();
            if (!path.isEmpty())
                result.savedPath = path;
        }
        return result;
    }
    return std::nullopt;
}
