/*
 * Checks the pure text rules behind the system page, without a robot or SSH. Most tests run a
 * table of inputs through one function and compare the result, with a failing row's input or index
 * printed beside it. The Python literals are also fed to a real python3 and compared byte for
 * byte, so the escaping is proved by its reader and not just by its form. The hotspot password
 * tests use an in-memory keychain that can be told to fail.
 */
#include "support/await_task.h"

#include "auth/store/in_memory_secure_storage.h"
#include "dovrel/dovrel_hotspot_password.h"
#include "dovrel/dovrel_system_info.h"
#include "dovrel/dovrel_wifi_conf.h"

#include <QProcess>
#include <gtest/gtest.h>

// The humanoid's system values: the info lines as the overview reads them, the Python
// literals of the Wi-Fi script as the robot's python3 reads them back, which client
// networks the robot can join, and the hotspot password setting.
namespace {

QString orNone(const std::optional<QString> &value)
{
    return value.value_or(QStringLiteral("<none>"));
}

TEST(DovrelSystemInfoParse, ReadsTheInfoLinesAsTheOverviewShowsThem)
{
    // The first two lines have no key and are skipped. Spaces around key and value are dropped,
    // the second MACHINE replaces the first, and an empty ASR counts as missing. No WTYPE is
    // given, so the mode comes from the WLAN address alone.
    const DovrelSystemInfo info = DovrelSystemInfo::parse(QStringLiteral(
        "no equals sign\n=starts with one\n  MACHINE =  DOVREL_H1  \nMACHINE=DOVREL_H2\nASR=\nMIC=USB\n"
        "DOVREL=active\nWIFISVC=inactive\nETH=10.0.5.7/24\nWLAN=192.168.149.1/24\nWCONN=Home\n"));
    EXPECT_EQ(orNone(info.machineType), QStringLiteral("DOVREL_H2")) << "a later line wins, trimmed";
    EXPECT_EQ(orNone(info.asrLanguage), QStringLiteral("<none>"));
    EXPECT_EQ(orNone(info.micType), QStringLiteral("USB"));
    EXPECT_TRUE(info.mainServiceActive);
    EXPECT_FALSE(info.wifiServiceActive);
    EXPECT_EQ(orNone(info.ethAddress()), QStringLiteral("10.0.5.7"));
    EXPECT_EQ(orNone(info.wifiConnection), QStringLiteral("Home"));
    EXPECT_EQ(orNone(info.version), QStringLiteral("<none>"));
    EXPECT_EQ(info.wifiMode, DovrelWifiMode::ap) << "the robot's own hotspot network";
}

TEST(DovrelSystemInfoParse, VersionFormsTable)
{
    // The value is split at the bars, the pieces are trimmed and empty ones dropped; the first is
    // the version, the second the detail, and later ones are ignored. " v1 | | beta | rc" leaves
    // v1, beta and rc, shown as "v1 (beta)".
    const struct {
        const char *line;
        const char *version;
        const char *detail;
        const char *firmware;
    } cases[] = {
        {"VERSION=v2.3", "v2.3", "<none>", "v2.3"},
        {"VERSION=", "<none>", "<none>", "<none>"},
        {"VERSION=|v2.3.1||2026-05-04|", "v2.3.1", "2026-05-04", "v2.3.1 (2026-05-04)"},
        {"VERSION= v1 | | beta | rc", "v1", "beta", "v1 (beta)"},
        {"VERSION=|v9|", "v9", "<none>", "v9"},
        {"VERSION=|| |", "<none>", "<none>", "<none>"},
        {"MACHINE=x", "<none>", "<none>", "<none>"},
    };
    for (const auto &c : cases) {
        const DovrelSystemInfo info = DovrelSystemInfo::parse(QString::fromUtf8(c.line));
        EXPECT_EQ(orNone(info.version), QString::fromUtf8(c.version)) << c.line;
        EXPECT_EQ(orNone(info.versionDetail), QString::fromUtf8(c.detail)) << c.line;
        EXPECT_EQ(orNone(info.firmwareText()), QString::fromUtf8(c.firmware)) << c.line;
    }
}

TEST(DovrelSystemInfoParse, WifiModeAndAddressTable)
{
    // An address in 192.168.149.x means hotspot even when the link type says managed; managed with
    // another address means client, and other combinations here stay unknown. The range is matched
    // up to its dot, so 192.168.1490.2 is outside. An address loses its prefix length unless
    // nothing stands before the slash, as in "/24".
    const struct {
        const char *lines;
        DovrelWifiMode mode;
        const char *eth;
        const char *wlan;
    } cases[] = {
        {"WTYPE=AP", DovrelWifiMode::ap, "<none>", "<none>"},
        {"WTYPE=managed\nWLAN=192.168.149.20/24", DovrelWifiMode::ap, "<none>", "192.168.149.20"},
        {"WTYPE=managed\nWLAN=10.1.1.5/16", DovrelWifiMode::sta, "<none>", "10.1.1.5"},
        {"WTYPE=monitor", DovrelWifiMode::unknown, "<none>", "<none>"},
        {"ETH=10.0.5.7/24", DovrelWifiMode::unknown, "10.0.5.7", "<none>"},
        {"ETH=10.0.5.7", DovrelWifiMode::unknown, "10.0.5.7", "<none>"},
        {"ETH=/24", DovrelWifiMode::unknown, "/24", "<none>"},
        {"WLAN=192.168.1490.2/24", DovrelWifiMode::unknown, "<none>", "192.168.1490.2"},
    };
    for (const auto &c : cases) {
        const DovrelSystemInfo info = DovrelSystemInfo::parse(QString::fromUtf8(c.lines));
        EXPECT_EQ(info.wifiMode, c.mode) << c.lines;
        EXPECT_EQ(orNone(info.ethAddress()), QString::fromUtf8(c.eth)) << c.lines;
        EXPECT_EQ(orNone(info.wlanAddress()), QString::fromUtf8(c.wlan)) << c.lines;
    }
}

TEST(DovrelWifiConf, LiteralsKeepTheirFormAndReadBackExactlyInPython)
{
    // Covers what could end or break a literal: quotes, a trailing backslash, line breaks, control
    // characters, NUL and the line separator U+2028. Ordinary non-ASCII text stays readable and is
    // not escaped.
    const struct {
        QString text;
        QString literal;  // empty: only the read-back is checked
    } cases[] = {
        {QStringLiteral("O'Neil"), QStringLiteral("'O\\'Neil'")},
        {QStringLiteral("ends\\"), QStringLiteral("'ends\\\\'")},
        {QStringLiteral("家里的网"), QStringLiteral("'家里的网'")},
        {QString(), QStringLiteral("''")},
        {QStringLiteral("a\nb\rc\td"), QStringLiteral("'a\\nb\\rc\\td'")},
        {QStringLiteral("nul") + QChar(0) + QStringLiteral("\x7f\x1b"), QStringLiteral("'nul\\x00\\x7f\\x1b'")},
        {QStringLiteral("line") + QChar(0x2028) + QStringLiteral("sep"), QStringLiteral("'line\\u2028sep'")},
        {QStringLiteral("\"double\" and 'single' \\' mix"), QString()},
        {QString::fromUcs4(U"emoji 🙂 and \U000E0001 tag"), QString()},
    };
    // Python reads one literal per line, and [:-1] drops the empty piece after the last newline.
    // Results come back as hex, so a value with a line break still takes one output line;
    // surrogatepass lets lone surrogates be encoded too.
    QByteArray program = "import ast, sys\nfor line in sys.stdin.read().split('\\n')[:-1]:\n"
                         "    print(ast.literal_eval(line).encode('utf-8', 'surrogatepass').hex())\n";
    QByteArray input;
    for (const auto &c : cases) {
        const QString literal = dovrelPythonLiteral(c.text);
        // The empty string's own literal is two quotes, not empty text, so that row is compared as
        // well.
        if (!c.literal.isEmpty())
            EXPECT_EQ(literal, c.literal);
        // A raw line break would end the literal early in Python and would also upset the
        // one-line-per-case exchange with the script.
        EXPECT_FALSE(literal.contains(u'\n'));
        input += literal.toUtf8() + '\n';
    }
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(program)});
    python.write(input);
    // The script reads to the end of its input, so without closing the channel it would keep
    // waiting and the test would time out.
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(10000));
    // The empty string's hex is an empty line. trimmed() keeps it because it lies between other
    // results; as the first or last row it would be cut off and the count below would be wrong.
    const QList<QByteArray> read = python.readAllStandardOutput().trimmed().split('\n');
    // A fatal check, since the loop reads the list by index; on a mismatch Python's error output
    // is shown.
    ASSERT_EQ(read.size(), qsizetype(std::size(cases))) << python.readAllStandardError().toStdString();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(QByteArray::fromHex(read.at(qsizetype(i))), cases[i].text.toUtf8()) << i;
}

TEST(DovrelWifiConf, ScriptsForBothModes)
{
    EXPECT_EQ(dovrelWifiConf(DovrelWifiMode::ap, {}, {}, QStringLiteral("kelvador")),
              QStringLiteral("#!/usr/bin/python3\n#coding:utf8\n# Written by OrvexDeck.\nWIFI_MODE = 1  # 1=AP, 2=STA\n"
                             "WIFI_AP_PASSWORD = 'kelvador'\nWIFI_STA_SSID = ''\nWIFI_STA_PASSWORD = ''\n"));
    // Three different values, each with a character that needs escaping, show that every field
    // gets its own value and is escaped separately.
    EXPECT_EQ(dovrelWifiConf(DovrelWifiMode::sta, QStringLiteral("O'Neil"), QStringLiteral("pa\\ss"), QStringLiteral("it's")),
              QStringLiteral("#!/usr/bin/python3\n#coding:utf8\n# Written by OrvexDeck.\nWIFI_MODE = 2  # 1=AP, 2=STA\n"
                             "WIFI_AP_PASSWORD = 'it\\'s'\nWIFI_STA_SSID = 'O\\'Neil'\nWIFI_STA_PASSWORD = 'pa\\\\ss'\n"));
}

TEST(DovrelHotspotPassword, TheDefaultUntilOneIsStoredAndOnlyWhatAHotspotCanUse)
{
    auto keychain = std::make_shared<InMemorySecureStorage>();
    DovrelHotspotPasswordSetting setting(keychain);
    const QString entry = QString::fromLatin1(DovrelHotspotPasswordSetting::kEntry);
    // Eight lower-case letters, which WPA takes.
    EXPECT_EQ(awaitTask(setting.read()), QStringLiteral("kelvador"));

    const QString tooShort = QStringLiteral("热点密码至少需要 8 个字符。");
    const QString notAscii = QStringLiteral("热点密码只能使用英文字母、数字、空格和英文符号。");
    // Rows sit on both sides of the limits: 7 and 64 characters are refused, 8 and 63 accepted.
    // The Chinese row has exactly eight characters, so it passes the length rule and reaches the
    // one about allowed characters.
    const struct {
        QString password;
        QString problem;
    } cases[] = {
        {QString(), tooShort},
        {QStringLiteral("seven77"), tooShort},
        {QString(64, u'x'), QStringLiteral("热点密码最多 63 个字符。")},
        {QStringLiteral("机器人的热点密码"), notAscii},
        {QStringLiteral("tab\tinside"), notAscii},
        {QStringLiteral("caf\u00e9-wifi"), notAscii},
        {QStringLiteral("eight888"), QString()},
        {QString(63, u'~'), QString()},
        {QStringLiteral("with space's \"quote\""), QString()},
    };
    for (const auto &row : cases) {
        EXPECT_EQ(DovrelHotspotPasswordSetting::problemWith(row.password), row.problem) << row.password.toStdString();
        // Emptied for each row, so a value stored by an earlier row cannot hide or fake the result
        // of this one.
        keychain->items.clear();
        EXPECT_EQ(awaitTask(setting.write(row.password)), row.problem) << row.password.toStdString();
        EXPECT_EQ(keychain->items.value(entry, QStringLiteral("<none>")),
                  row.problem.isEmpty() ? row.password : QStringLiteral("<none>"))
            << "a refused value is stored: " << row.password.toStdString();
    }

    ASSERT_EQ(awaitTask(setting.write(QStringLiteral("Changed pass-8"))), QString());
    EXPECT_EQ(awaitTask(setting.read()), QStringLiteral("Changed pass-8"));
    // A keychain that cannot be read gives the default; one that refuses says so.
    keychain->failing = true;
    // The stored password still exists, but a failed read falls back to the default instead of
    // reporting an error.
    EXPECT_EQ(awaitTask(setting.read()), QStringLiteral("kelvador"));
    // This password meets the rules itself, so the message has to come from the failing keychain.
    EXPECT_EQ(awaitTask(setting.write(QStringLiteral("another-8"))), QStringLiteral("无法把热点密码保存到系统钥匙串。"));
}

TEST(DovrelWifiConf, OnlyNetworksWpaCanJoinAreAccepted)
{
    const QString password8 = QStringLiteral("12345678");
    // The SSID limit is 32 bytes of UTF-8, not characters: ten of these three-byte signs make 30
    // and pass, eleven make 33 and fail. A blank name and control characters are refused.
    // Passwords need 8 to 63 characters and, unlike the hotspot's own, may be non-ASCII.
    const struct {
        QString ssid;
        QString password;
        bool accepted;
    } cases[] = {
        {QStringLiteral("Home"), password8, true},
        {QStringLiteral("  Home  "), password8, true},
        {QStringLiteral("Home"), QStringLiteral("1234567"), false},
        {QStringLiteral("   "), password8, false},
        {QString(32, u'a'), password8, true},
        {QString(33, u'a'), password8, false},
        {QString(10, QChar(0x5BB6)), password8, true},   // 30 UTF-8 bytes
        {QString(11, QChar(0x5BB6)), password8, false},  // 33 UTF-8 bytes
        {QStringLiteral("Home"), QString(63, u'p'), true},
        {QStringLiteral("Home"), QString(64, u'p'), false},
        {QStringLiteral("Ho\tme"), password8, false},
        {QStringLiteral("Home"), QStringLiteral("pass\nword"), false},
        {QStringLiteral("Home"), QStringLiteral("密码密码密码密码"), true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dovrelStaInputAcceptable(c.ssid, c.password), c.accepted)
            << c.ssid.toStdString() << " / " << c.password.toStdString();
}

} // namespace
