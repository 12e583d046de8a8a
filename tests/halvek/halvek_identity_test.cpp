/*
 * Gives literal text to the parsers for the type file, machine type, version and system report,
 * and compares the results with fixed values. Each parser takes whatever text it gets: what it
 * can't read is left out, left empty or replaced by a default, and the rows pin down which.
 */
#include "halvek/halvek_identity.h"

#include <gtest/gtest.h>

// The parsers of what the car says about itself, as tables.
namespace {

using Map = QMap<QString, QString>;

} // namespace

TEST(HalvekControllerParsing, TypeFileExportLines)
{
    // A # ends the value unless it is inside closed quotes, and the quotes are dropped. A quote
    // that never closes is kept as plain text together with all that follows it. Lines without
    // "export", a space and a name are skipped, CRLF endings leave no trace, and the later of two
    // equal names wins.
    const struct {
        const char *text;
        Map expected;
    } cases[] = {
        {"export MACHINE_TYPE=HALVEK_ACKER_PRO\n", {{"MACHINE_TYPE", "HALVEK_ACKER_PRO"}}},
        {"  export LIDAR_TYPE=LD19   # the lidar\n", {{"LIDAR_TYPE", "LD19"}}},
        {"export VERSION=\"v2 | 1 | 2024-05-01\" # shipped\n", {{"VERSION", "v2 | 1 | 2024-05-01"}}},
        {"export NAME='a # b' tail\n", {{"NAME", "a # b"}}},
        {"export OPEN=\"unterminated # kept\n", {{"OPEN", "\"unterminated # kept"}}},
        {"export Q=\"\n", {{"Q", "\""}}},
        {"MACHINE_TYPE=X\nexport=1\nexport =2\nexportA=3\n# export B=4\n", {}},
        {"export K=first\r\nexport K=second\r\n", {{"K", "second"}}},
        {"export  SPACED = value \n", {{"SPACED", "value"}}},
        {"export EMPTY=\n", {{"EMPTY", ""}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseHalvekTypeRc(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(HalvekControllerParsing, MachineTypes)
{
    // PRO counts only as a whole part after an underscore, so neither HALVEK_PROFESSIONAL nor a
    // bare PRO is a Pro. A type that names no chassis is taken as Mecanum, which also means that
    // it may strafe.
    const struct {
        const char *type;
        HalvekChassis chassis;
        bool pro;
        const char *name;
    } cases[] = {
        {"halvek_acker_pro", HalvekChassis::Ackermann, true, "Halvek Pro · 阿克曼转向"},
        {" HALVEK_ACKERMANN ", HalvekChassis::Ackermann, false, "Halvek · 阿克曼转向"},
        {"HALVEK_PRO_MECANUM", HalvekChassis::Mecanum, true, "Halvek Pro · 麦克纳姆轮"},
        {"HALVEK_MECANUM", HalvekChassis::Mecanum, false, "Halvek · 麦克纳姆轮"},
        {"HALVEK_PROFESSIONAL", HalvekChassis::Mecanum, false, "Halvek · 麦克纳姆轮"},
        {"PRO", HalvekChassis::Mecanum, false, "Halvek · 麦克纳姆轮"},
    };
    for (const auto &c : cases) {
        const HalvekMachine machine = HalvekMachine::parse(QString::fromUtf8(c.type));
        EXPECT_EQ(machine.chassis, c.chassis) << c.type;
        EXPECT_EQ(machine.pro, c.pro) << c.type;
        EXPECT_EQ(machine.displayName(), QString::fromUtf8(c.name)) << c.type;
        EXPECT_EQ(halvekChassisCanStrafe(machine.chassis), c.chassis == HalvekChassis::Mecanum);
    }
}

TEST(HalvekControllerParsing, ReadableVersions)
{
    // The text is split at the bars and empty parts are dropped; the first part is the version and
    // the third, if there is one, the date. "| a || b |" leaves a and b, so there is no date. If
    // no part is left, the text comes back unchanged.
    const struct {
        const char *version;
        const char *readable;
    } cases[] = {
        {"v2.1 | 1024 | 2024-05-01", "v2.1（2024-05-01）"},
        {"v2.1|1024|2024-05-01|extra", "v2.1（2024-05-01）"},
        {"v2.1 | 1024", "v2.1"},
        {" v2.1 ", "v2.1"},
        {" | | ", " | | "},
        {"", ""},
        {"| a || b |", "a"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(readableHalvekVersion(QString::fromUtf8(c.version)), QString::fromUtf8(c.readable)) << c.version;
}

TEST(HalvekControllerParsing, SystemSections)
{
    // Sections are told apart by position alone: host name, system, kernel, model, memory, uptime,
    // addresses. A command that printed nothing must still leave its @@, or the later values would
    // move up.
    const HalvekSystemInfo full = HalvekSystemInfo::parse(QStringLiteral(
        "\nhalvek-car\n@@\nPRETTY_NAME=\"Ubuntu 22.04.4 LTS\"\n@@\n5.15.136-tegra\n@@\nNVIDIA Jetson Orin Nano\n\n@@\n"
        "3906\n@@\n90061\n@@\n192.168.1.20  10.0.0.5 \n"));
    EXPECT_EQ(full.hostname, QStringLiteral("halvek-car"));
    EXPECT_EQ(full.os, QStringLiteral("Ubuntu 22.04.4 LTS"));
    EXPECT_EQ(full.kernel, QStringLiteral("5.15.136-tegra"));
    EXPECT_EQ(full.model, QStringLiteral("NVIDIA Jetson Orin Nano"));
    EXPECT_EQ(full.memoryMb, 3906);
    EXPECT_EQ(full.uptime, std::chrono::seconds(90061));
    EXPECT_EQ(full.addresses, (QStringList{"192.168.1.20", "10.0.0.5"}));

    // Empty sections become empty values rather than empty strings. "12.5" is refused as an uptime
    // because it isn't a whole number, and the text ends before an address section.
    const HalvekSystemInfo sparse = HalvekSystemInfo::parse(QStringLiteral("host\n@@\n@@\n@@\n@@\nlots\n@@\n12.5"));
    EXPECT_EQ(sparse.hostname, QStringLiteral("host"));
    EXPECT_FALSE(sparse.os);
    EXPECT_FALSE(sparse.kernel);
    EXPECT_FALSE(sparse.model);
    EXPECT_FALSE(sparse.memoryMb) << "not a whole number";
    EXPECT_FALSE(sparse.uptime);
    EXPECT_TRUE(sparse.addresses.isEmpty());

    // Without a PRETTY_NAME key the section's text is used as it stands, and @@ separates even in
    // the middle of a line.
    const HalvekSystemInfo lsb = HalvekSystemInfo::parse(QStringLiteral("h@@Debian GNU/Linux 12 (bookworm)\nsecond line"));
    EXPECT_EQ(lsb.os, QStringLiteral("Debian GNU/Linux 12 (bookworm)")) << "only the first line";
}

TEST(HalvekControllerParsing, UptimeLabels)
{
    // At most two units are shown and the rest is dropped, not rounded: 86400 + 3600 + 60 seconds
    // is one day and one hour, and 59 * 60 + 59 seconds stays at 59 minutes.
    const struct {
        long long seconds;
        const char *label;
    } cases[] = {
        {86400 + 3600 + 60, "1 天 1 小时"},
        {3 * 86400 + 59, "3 天 0 小时"},
        {3600 + 60, "1 小时 1 分钟"},
        {7200, "2 小时 0 分钟"},
        {59 * 60 + 59, "59 分钟"},
        {59, "0 分钟"},
        {0, "0 分钟"},
    };
    for (const auto &c : cases) {
        HalvekSystemInfo info;
        info.uptime = std::chrono::seconds(c.seconds);
        EXPECT_EQ(info.uptimeLabel(), QString::fromUtf8(c.label)) << c.seconds;
    }
    // An unknown uptime has no label, unlike an uptime of zero, which reads as 0 minutes.
    EXPECT_FALSE(HalvekSystemInfo{}.uptimeLabel());
}
