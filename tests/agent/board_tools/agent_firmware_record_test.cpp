/*
 * Checks how firmware records are read from JSON, written back, described to the user and found by
 * name. Reading has two ways to fail: an entry that is no record is passed over, while one with a
 * wrongly typed optional field ends the list. Ids and artifact names become parts of a path below
 * the store folder, so the hostile ones are tried against a real folder with a link in it. The
 * text and lookup tests build records in memory, newest first, which is the order those functions
 * work from.
 */
#include "agent/board_tools/agent_firmware_record.h"
#include "agent/board_tools/agent_firmware_texts.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

TEST(AgentFirmwareRecord, ReadsTheManifestFormAndItsDefaults)
{
    const QString store = QStringLiteral("/store");
    // The second artifact carries the edge cases: its offset 65536.9 is cut to 65536, and its
    // missing role is read as "app".
    const Json full = Json::parse(R"({"id":"fw_1","label":"灯","createdAt":1700000000123,"totalBytes":42,
        "artifacts":[{"offset":4096,"role":"bootloader","name":"0_a.bin"},{"offset":65536.9,"name":"1_b.bin"}]})");
    const auto record = AgentFirmwareRecord::tryParse(full, store);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->label, QStringLiteral("灯"));
    EXPECT_EQ(record->totalBytes, 42);
    EXPECT_EQ(record->createdAt.toMSecsSinceEpoch(), 1700000000123);
    // Paths are put together as store, id and name, so "0_a.bin" of "fw_1" becomes
    // "/store/fw_1/0_a.bin".
    EXPECT_EQ(record->artifacts,
              (QList<AgentBuildArtifact>{{4096, QStringLiteral("/store/fw_1/0_a.bin"), QStringLiteral("bootloader")},
                                         {65536, QStringLiteral("/store/fw_1/1_b.bin"), QStringLiteral("app")}}));
    // Writing gives back the bare name and not the full path, so a manifest does not depend on
    // where the store lies. The defaults filled in while reading are written out, and the key
    // order is part of the comparison.
    EXPECT_EQ(record->toJson().dump(),
              R"({"id":"fw_1","label":"灯","createdAt":1700000000123,"totalBytes":42,"artifacts":[{"offset":4096,"role":"bootloader","name":"0_a.bin"},{"offset":65536,"role":"app","name":"1_b.bin"}]})");

    // The smallest accepted form: label and totalBytes fall back to defaults, and a negative
    // offset does not disqualify the record.
    const auto bare = AgentFirmwareRecord::tryParse(Json::parse(R"({"id":"x","createdAt":5,"artifacts":[{"offset":-1,"name":"a"}]})"), store);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->label, QStringLiteral("固件"));
    EXPECT_EQ(bare->totalBytes, 0);
}

TEST(AgentFirmwareRecord, ObjectsThatAreNoRecordAreSkippedAndMalformedOnesEndTheList)
{
    // Each is no record at all; the reading goes on after it.
    const char *skipped[] = {
        R"({"createdAt":1,"artifacts":[{"offset":0,"name":"a"}]})",
        R"({"id":7,"createdAt":1,"artifacts":[{"offset":0,"name":"a"}]})",
        R"({"id":"x","createdAt":"1","artifacts":[{"offset":0,"name":"a"}]})",
        R"({"id":"x","createdAt":1,"artifacts":[]})",
        R"({"id":"x","createdAt":1,"artifacts":[{"offset":"0x10","name":"a"}]})",
        R"({"id":"x","createdAt":1,"artifacts":[{"offset":0}]})",
        R"({"id":"x","createdAt":1,"artifacts":[{"offset":0,"name":"a"},3]})",
        R"("not an object")",
    };
    for (const char *text : skipped) {
        // The odd entry comes first, so finding "ok" proves that the reading went on past it.
        const Json list = Json::array({Json::parse(text), Json::parse(R"({"id":"ok","createdAt":1,"artifacts":[{"offset":0,"name":"a"}]})")});
        const QList<AgentFirmwareRecord> records = readAgentFirmwareRecords(list, QStringLiteral("/s"));
        // This has to be fatal, since first() on an empty list is not allowed.
        ASSERT_EQ(records.size(), 1) << text;
        EXPECT_EQ(records.first().id, QStringLiteral("ok"));
    }
    // A present field of the wrong type ends the whole list; earlier records stay.
    const char *malformed[] = {
        R"({"id":"bad","label":3,"createdAt":1,"artifacts":[{"offset":0,"name":"a"}]})",
        R"({"id":"bad","createdAt":1,"artifacts":[{"offset":0,"name":"a","role":1}]})",
        R"({"id":"bad","totalBytes":"9","createdAt":1,"artifacts":[{"offset":0,"name":"a"}]})",
    };
    for (const char *text : malformed) {
        // The bad entry sits between two good ones. One result named "first" shows both halves of
        // the rule: what was read before it is kept, and "after" is not reached.
        const Json list = Json::array({Json::parse(R"({"id":"first","createdAt":1,"artifacts":[{"offset":0,"name":"a"}]})"),
                                       Json::parse(text),
                                       Json::parse(R"({"id":"after","createdAt":1,"artifacts":[{"offset":0,"name":"a"}]})")});
        const QList<AgentFirmwareRecord> records = readAgentFirmwareRecords(list, QStringLiteral("/s"));
        ASSERT_EQ(records.size(), 1) << text;
        EXPECT_EQ(records.first().id, QStringLiteral("first"));
    }
}

TEST(AgentFirmwareRecord, IdsAndNamesThatWouldLeaveTheStoreAreNoRecord)
{
    QTemporaryDir scratch;
    const QString store = QDir(scratch.path()).canonicalPath() + QStringLiteral("/store");
    QDir().mkpath(store);
    // "outside" is a harmless looking single name, but in this store it is a link to the folder
    // above. A check of the characters alone would let it through.
    QFile::link(scratch.path(), store + QStringLiteral("/outside"));
    const std::pair<const char *, const char *> hostile[] = {
        {"..", "a.bin"}, {".", "a.bin"}, {"../x", "a.bin"}, {"/etc", "a.bin"}, {"a/b", "a.bin"}, {"", "a.bin"},
        {"fw", ".."}, {"fw", "../../x"}, {"fw", "/etc/passwd"}, {"fw", "a b"}, {"fw", "a\\b"}, {"fw", ""},
        {"outside", "a.bin"}, {"fw", "名字.bin"},
    };
    for (const auto &[id, name] : hostile) {
        Json value{{"id", id}, {"createdAt", 1}, {"artifacts", Json::array({Json{{"offset", 0}, {"name", name}}})}};
        EXPECT_FALSE(AgentFirmwareRecord::tryParse(value, store)) << id << " / " << name;
    }
    // Neither the folder nor the file exists, yet the record is accepted: parsing judges the names
    // and not whether the firmware is present.
    EXPECT_TRUE(AgentFirmwareRecord::tryParse(
        Json{{"id", "fw_9.a-b"}, {"createdAt", 1}, {"artifacts", Json::array({Json{{"offset", 0}, {"name", "0_x.ino.bin"}}})}},
        store));
    // Each refused character gives one underscore. Two Chinese characters, a space and a slash
    // make four, and the dots stay.
    EXPECT_EQ(agentFirmwareSafeName(QStringLiteral("灯 光/x.ino.bin")), QStringLiteral("____x.ino.bin"));
}

TEST(AgentFirmwareTexts, SizesAndTimes)
{
    // The unit is chosen before rounding: 1048575 is still below one MB, so it is shown as "1024.0
    // KB". KB has one decimal and MB two, so 3670016 / 1048576 gives "3.50 MB".
    const std::pair<qint64, const char *> sizes[] = {
        {0, "0 字节"}, {1023, "1023 字节"}, {1024, "1.0 KB"}, {1048575, "1024.0 KB"}, {1048576, "1.00 MB"}, {3670016, "3.50 MB"},
    };
    for (const auto &[size, text] : sizes)
        EXPECT_EQ(AgentFirmwareTexts::bytes(size), QString::fromUtf8(text)) << size;
    // Month and day are not padded, hour and minute are.
    EXPECT_EQ(AgentFirmwareTexts::recordTime(QDateTime(QDate(2026, 1, 3), QTime(9, 5))), QStringLiteral("1月3日 09:05"));
    EXPECT_EQ(AgentFirmwareTexts::recordTime(QDateTime(QDate(2026, 12, 25), QTime(23, 59))), QStringLiteral("12月25日 23:59"));
}

TEST(AgentFirmwareTexts, FlashDescriptionListsTheNewestEightAndCountsTheRest)
{
    QList<AgentFirmwareRecord> records;
    // Counts down so that the list is newest first. The description takes the first eight as they
    // come, so 固件9 to 固件2 are named and 固件1 falls out.
    for (int index = 9; index >= 1; --index)
        records.append(AgentFirmwareRecord{QStringLiteral("fw_%1").arg(index), QStringLiteral("固件%1").arg(index),
                                           QDateTime(QDate(2026, 1, index), QTime(8, 0)), 2048, {}});
    const QString text = AgentFirmwareTexts::flashDescription(QStringLiteral("D"), records);
    EXPECT_TRUE(text.startsWith(QStringLiteral("D\n当前固件列表（新→旧）：「固件9」（2.0 KB · 1月9日 08:00）、「固件8」")));
    EXPECT_FALSE(text.contains(QStringLiteral("固件1」")));
    EXPECT_TRUE(text.contains(QStringLiteral("「固件2」（2.0 KB · 1月2日 08:00）（仅列出最新 8 条，共 9 条；")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("——不要为此修改代码或重新编译。")));
    // Exactly eight records fit, so the note about the shortened list must not appear.
    EXPECT_FALSE(AgentFirmwareTexts::flashDescription(QStringLiteral("D"), records.mid(0, 8)).contains(QStringLiteral("仅列出")));
}

TEST(AgentFirmwareTexts, NamesFindRecordsNewestFirstByTheThreeRules)
{
    const auto record = [](const char *id, const char *label) {
        return AgentFirmwareRecord{QString::fromLatin1(id), QString::fromUtf8(label), QDateTime(), 0, {}};
    };
    // The order decides between several matches. "循迹" gives r5, whose label merely contains it,
    // although r3 further down has exactly that label.
    const QList<AgentFirmwareRecord> records{record("r5", "循迹 2"), record("r4", "循迹+避障"), record("r3", "循迹"),
                                             record("r2", "中文问候显示"), record("r1", "")};
    // A name may also be longer than the label: "中文问候显示 v2" finds r2 because the label is inside
    // the name. A null id means that no record may match.
    const std::pair<const char *, const char *> cases[] = {
        {"", "r5"},           {"循迹", "r5"},       {"循迹+避障", "r4"}, {"问候", "r2"},
        {"中文问候显示 v2", "r2"}, {"舵机", nullptr}, {"循迹 2", "r5"},
    };
    for (const auto &[name, id] : cases) {
        const auto found = agentFirmwareRecordNamed(records, QString::fromUtf8(name));
        if (!id)
            EXPECT_FALSE(found) << name;
        else
            EXPECT_EQ(found ? found->id : QString(), QString::fromLatin1(id)) << name;
    }
    EXPECT_FALSE(agentFirmwareRecordNamed({}, QString()));
    // Blanks and quote marks are taken off the two ends repeatedly, so nested quotes and blanks
    // inside them go too. Each end is treated by itself: "循「迹」" loses its closing mark but keeps
    // the opening one in the middle.
    const std::pair<const char *, const char *> names[] = {
        {"  「循迹」 ", "循迹"}, {"『「循迹」』", "循迹"}, {"「 循迹 」", "循迹"}, {"循「迹」", "循「迹"},
    };
    for (const auto &[raw, normal] : names)
        EXPECT_EQ(agentNormalizedRecordName(QString::fromUtf8(raw)), QString::fromUtf8(normal)) << raw;
}

} // namespace
