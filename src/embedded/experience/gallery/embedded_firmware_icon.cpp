/*
 * Guesses what a firmware is for from words in its text and returns a matching icon code. The text
 * is lowered and checked against an ordered table of keyword groups, and the first group with a
 * hit decides the purpose. A second function maps that purpose to an icon, and the last one chains
 * the two steps. Text without a hit ends up with the chip icon.
 */
#include "embedded/experience/gallery/embedded_firmware_icon.h"

#include <QStringList>

#include <array>
#include <utility>

namespace {

struct KeywordGroup {
    EmbeddedFirmwarePurpose purpose;
    // Keywords and exceptions must be written in lower case, because they are searched for in
    // lowered text. They match anywhere, also inside longer words.
    QStringList keywords;
    // Words in which a keyword does not count ("mic" in "micropython" is no microphone).
    QStringList notWithin = {};
};

const std::array<KeywordGroup, 9> &keywordGroups()
{
    // The order is the priority: text naming both a camera and a face gets the camera purpose. The
    // array size is fixed at nine, so a new group means changing it here and in the return type.
    static const std::array<KeywordGroup, 9> groups = {{
        {EmbeddedFirmwarePurpose::camera,
         {QStringLiteral("摄像头"), QStringLiteral("图传"), QStringLiteral("视觉"), QStringLiteral("cam"), QStringLiteral("vision")}},
        {EmbeddedFirmwarePurpose::face, {QStringLiteral("人脸"), QStringLiteral("face")}},
        {EmbeddedFirmwarePurpose::colour, {QStringLiteral("颜色"), QStringLiteral("color")}},
        {EmbeddedFirmwarePurpose::lineFollowing, {QStringLiteral("巡线"), QStringLiteral("line")}},
        // "ai " keeps its blank: a name ending in AI matches because callers always
        // append one before the description.
        {EmbeddedFirmwarePurpose::largeModel,
         {QStringLiteral("大模型"), QStringLiteral("小智"), QStringLiteral("llm"), QStringLiteral("mind"), QStringLiteral("ai ")}},
        {EmbeddedFirmwarePurpose::voice,
         {QStringLiteral("语音"), QStringLiteral("voice"), QStringLiteral("mic")},
         {QStringLiteral("micropython"), QStringLiteral("micro:bit"), QStringLiteral("microbit"),
          QStringLiteral("microcontroller")}},
        {EmbeddedFirmwarePurpose::networkSetup, {QStringLiteral("配网"), QStringLiteral("wifi"), QStringLiteral("wi-fi")}},
        {EmbeddedFirmwarePurpose::car, {QStringLiteral("小车"), QStringLiteral("car"), QStringLiteral("底盘")}},
        {EmbeddedFirmwarePurpose::code,
         {QStringLiteral("micropython"), QStringLiteral("python"), QStringLiteral("scratch"), QStringLiteral("编程"),
          QStringLiteral("arduino"), QStringLiteral("code")}},
    }};
    return groups;
}

} // namespace

EmbeddedFirmwarePurpose embeddedFirmwarePurpose(const QString &text)
{
    const QString lower = text.toLower();
    for (const KeywordGroup &group : keywordGroups()) {
        // Each group starts from the full text again, so words blanked out for voice still count
        // for code: "micropython" misses "mic" but is found later. In "micropython mic" the
        // separate word remains and voice wins. Putting in a blank keeps the text on either side
        // from joining into a new keyword.
        QString checked = lower;
        for (const QString &word : group.notWithin)
            checked.replace(word, QStringLiteral(" "));
        for (const QString &keyword : group.keywords) {
            if (checked.contains(keyword))
                return group.purpose;
        }
    }
    return EmbeddedFirmwarePurpose::chip;
}

int embeddedFirmwarePurposeIcon(EmbeddedFirmwarePurpose purpose)
{
    // The values lie in Unicode's private use area, so they show as these icons only in the
    // matching icon font.
    switch (purpose) {
    case EmbeddedFirmwarePurpose::camera: return 0xE064;       // camera
    case EmbeddedFirmwarePurpose::face: return 0xE371;         // scan-face
    case EmbeddedFirmwarePurpose::colour: return 0xE1DD;       // palette
    case EmbeddedFirmwarePurpose::lineFollowing: return 0xE53E; // route
    case EmbeddedFirmwarePurpose::largeModel: return 0xE412;   // sparkles
    case EmbeddedFirmwarePurpose::voice: return 0xE118;        // mic
    case EmbeddedFirmwarePurpose::networkSetup: return 0xE1AE; // wifi
    case EmbeddedFirmwarePurpose::car: return 0xE4FD;          // car-front
    case EmbeddedFirmwarePurpose::code: return 0xE093;         // code
    case EmbeddedFirmwarePurpose::chip: return EmbeddedIcons::chip;
    }
    // Reached only for a value outside the enumerators; it gives the same icon as text without a
    // hit.
    return EmbeddedIcons::chip;
}

int embeddedFirmwareIcon(const QString &text)
{
    return embeddedFirmwarePurposeIcon(embeddedFirmwarePurpose(text));
}
