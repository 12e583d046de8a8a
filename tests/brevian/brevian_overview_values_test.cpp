/*
 * Checks how script text becomes a BrevianSystemInfo and how the text functions render it. The
 * memory, processor and address cases build their input through the parser, so a parsing change
 * can fail them too, while uptime takes its seconds directly.
 */
#include "brevian/brevian_system_info.h"

#include <gtest/gtest.h>

// How the overview reads the robot computer's script output and what it shows for it.
namespace {

BrevianSystemInfo parsed(const char *text)
{
    return BrevianSystemInfo::parse(QString::fromUtf8(text));
}

TEST(BrevianOverviewValues, ScriptOutputParsesLineByLine)
{
    // Good lines are mixed with awkward ones: a carriage return, an empty value, a non-number,
    // WIFIX beside WIFI, a missing key and a missing equals sign. None may spoil the other lines.
    const BrevianSystemInfo info = parsed("HOST= arm-01 \n"
                                          "OS=Debian GNU/Linux 12 (bookworm)\n"
                                          "KERNEL=6.1.0\r\n"
                                          "ARCH=aarch64\n"
                                          "UPTIME=3725\n"
                                          "CORES=4\n"
                                          "CPU=\n"
                                          "MEMTOTAL=8000000\n"
                                          "MEMAVAIL=abc\n"
                                          "IPS=  192.168.1.5   10.0.0.2  \n"
                                          "APP=active\n"
                                          "WIFI=inactive\n"
                                          "WIFIX=1\n"
                                          "=x\n"
                                          "no equals sign here\n"
                                          "HOST=arm-02\n");
    EXPECT_EQ(info.host, QStringLiteral("arm-02")) << "a later line wins";
    EXPECT_EQ(info.os, QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
    EXPECT_EQ(info.kernel, QStringLiteral("6.1.0"));
    EXPECT_EQ(info.arch, QStringLiteral("aarch64"));
    EXPECT_FALSE(info.cpu.has_value()) << "an empty value is none";
    EXPECT_EQ(info.uptimeSeconds, 3725);
    EXPECT_EQ(info.cores, 4);
    EXPECT_EQ(info.memTotalKb, 8000000);
    EXPECT_FALSE(info.memAvailableKb.has_value()) << "a value that is no number is none";
    EXPECT_EQ(info.addresses, (QStringList{"192.168.1.5", "10.0.0.2"}));
    EXPECT_TRUE(info.appActive);
    EXPECT_FALSE(info.wifiActive);
    EXPECT_TRUE(info.wifiInstalled);

    // Zero, an empty value, a non-number and a missing line all mean not installed; 2 counts just
    // as 1 does.
    const struct {
        const char *wifix;
        bool installed;
    } wifi[] = {{"WIFIX=0", false}, {"WIFIX=", false}, {"WIFIX=x", false}, {"", false}, {"WIFIX=2", true}};
    for (const auto &w : wifi)
        EXPECT_EQ(parsed(w.wifix).wifiInstalled, w.installed) << w.wifix;
    // The state must be exactly "active": "activating" is not running yet, and a capital A does
    // not match.
    EXPECT_FALSE(parsed("APP=activating\nWIFI=Active").appActive);
    EXPECT_FALSE(parsed("WIFI=Active").wifiActive);
}

TEST(BrevianOverviewValues, UptimeMemoryProcessorAndAddressTexts)
{
    // The rest is cut off, not rounded: 3725 s is 1 h 2 min 5 s and loses the 5 s, and 90061 s is
    // 1 day 1 h 1 min 1 s and loses the minute too, since with days the text stops at hours.
    const struct {
        std::optional<qint64> seconds;
        const char *text;
    } uptimes[] = {{3725, "1 小时 2 分"}, {59, "0 分"}, {90061, "1 天 1 小时"}, {3600, "1 小时 0 分"},
                   {0, "0 分"},          {-1, "—"},   {std::nullopt, "—"}};
    for (const auto &u : uptimes)
        EXPECT_EQ(brevianUptimeText(u.seconds), QString::fromUtf8(u.text)) << u.seconds.value_or(-99);

    // Used is total minus available, and KB become GB by dividing by 1024 twice: 8000000 - 6000000
    // = 2000000 KB shows as 1.9. An available figure that is missing or above the total shows 0.0
    // used; without a positive total there is only the dash.
    const struct {
        const char *script;
        const char *text;
    } memories[] = {
        {"MEMTOTAL=8000000\nMEMAVAIL=6000000", "1.9 / 7.6 GB"},
        {"MEMTOTAL=8000000", "0.0 / 7.6 GB"},
        {"MEMTOTAL=8000000\nMEMAVAIL=9000000", "0.0 / 7.6 GB"},
        {"MEMTOTAL=0\nMEMAVAIL=0", "—"},
        {"MEMTOTAL=-5", "—"},
        {"MEMAVAIL=6000000", "—"},
    };
    for (const auto &m : memories)
        EXPECT_EQ(brevianMemoryText(parsed(m.script)), QString::fromUtf8(m.text)) << m.script;

    // The model name wins; without it the architecture and core count are joined, and either can
    // stand alone.
    const struct {
        const char *script;
        const char *text;
    } processors[] = {
        {"CPU=Cortex-A72\nARCH=aarch64\nCORES=4", "Cortex-A72"},
        {"CPU=\nARCH=aarch64\nCORES=4", "aarch64 · 4 核"},
        {"ARCH=x86_64", "x86_64"},
        {"CORES=8", "8 核"},
        {"", "—"},
    };
    for (const auto &p : processors)
        EXPECT_EQ(brevianProcessorText(parsed(p.script)), QString::fromUtf8(p.text)) << p.script;

    const QString device = QStringLiteral("192.0.2.4");
    // An empty address list falls back to the device's own address. With no info at all, the
    // loading flag decides between the last two texts.
    EXPECT_EQ(brevianNetworkAddressText(parsed("IPS="), false, device), device);
    EXPECT_EQ(brevianNetworkAddressText(parsed("IPS=10.0.0.2 192.168.1.5"), false, device),
              QStringLiteral("10.0.0.2  192.168.1.5"));
    EXPECT_EQ(brevianNetworkAddressText(std::nullopt, true, device), QStringLiteral("读取中…"));
    EXPECT_EQ(brevianNetworkAddressText(std::nullopt, false, device), QStringLiteral("—"));
}

} // namespace
