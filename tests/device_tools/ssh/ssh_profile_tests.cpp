/*
 * Checks the SSH code's user-facing text without opening a connection: what a profile's validation
 * reports, which message a raw library failure is turned into, how byte counts are written, and
 * how the exceptions print themselves. Most tests walk a table of inputs and expected strings and
 * stream the row's name or input on a mismatch, so a failing row can be found. For validation, a
 * good profile is built, damaged by the row's change, and its outcome reduced to a string for the
 * comparison.
 */
#include "device_tools/ssh/ssh_connection_profile.h"
#include "device_tools/ssh/ssh_exceptions.h"
#include "device_tools/ssh/ssh_messages.h"

#include <gtest/gtest.h>

namespace {

// Reduces validate's two outcomes to one string: the exception's message when it throws, an empty
// string when it returns. Passing and failing rows can then share one comparison. Another
// exception type is not caught here and fails the test.
QString validationMessage(const SshConnectionProfile &profile)
{
    try {
        profile.validate();
    } catch (const SshConnectionException &error) {
        // A rejected profile is a finding of validate itself, with no lower failure behind it, so
        // the cause has to stay unset.
        EXPECT_FALSE(error.cause().has_value());
        return error.message();
    }
    return {};
}

// The baseline has to pass validation as it stands, or a row's message could come from the
// baseline instead of its change; the "valid" row checks that.
SshConnectionProfile validProfile()
{
    SshConnectionProfile profile;
    profile.host = QStringLiteral("192.168.1.20");
    profile.port = 22;
    profile.username = QStringLiteral("pi");
    profile.password = QStringLiteral("secret");
    return profile;
}

TEST(SshConnectionProfile, ValidationMessagesInOrder)
{
    struct Case {
        const char *name;
        std::function<void(SshConnectionProfile &)> change;
        QString message;
    };
    // The rows also fix details that are easy to lose. Host and user name count as empty when they
    // hold just whitespace, while a password of one space is accepted, so passwords must not be
    // trimmed. The port limits are tested on both sides: 0 and 65536 fail, 1 and 65535 pass.
    const std::vector<Case> cases = {
        {"valid", [](auto &) {}, {}},
        {"blank host", [](auto &p) { p.host = QStringLiteral("  "); }, QStringLiteral("SSH 主机不能为空。")},
        {"blank host wins over bad port", [](auto &p) { p.host = {}; p.port = 0; }, QStringLiteral("SSH 主机不能为空。")},
        {"port 0", [](auto &p) { p.port = 0; }, QStringLiteral("SSH 端口必须在 1-65535 之间。")},
        {"port 65536", [](auto &p) { p.port = 65536; }, QStringLiteral("SSH 端口必须在 1-65535 之间。")},
        {"port 1", [](auto &p) { p.port = 1; }, {}},
        {"port 65535", [](auto &p) { p.port = 65535; }, {}},
        {"blank user", [](auto &p) { p.username = QStringLiteral("\t"); }, QStringLiteral("SSH 用户名不能为空。")},
        {"empty password", [](auto &p) { p.password = {}; }, QStringLiteral("请输入 SSH 密码。")},
        {"password of one space", [](auto &p) { p.password = QStringLiteral(" "); }, {}},
        {"key without PEM",
         [](auto &p) { p.authType = SshAuthenticationType::privateKey; },
         QStringLiteral("请输入 SSH 私钥 PEM。")},
        {"key with blank PEM",
         [](auto &p) {
             // The baseline's password is still set here, so the expected message also shows that
             // a password does not stand in for the missing key.
             p.authType = SshAuthenticationType::privateKey;
             p.privateKeyPem = QStringLiteral(" \n ");
         },
         QStringLiteral("请输入 SSH 私钥 PEM。")},
    };
    for (const auto &c : cases) {
        // A fresh profile for each row keeps one row's damage out of the next.
        SshConnectionProfile profile = validProfile();
        c.change(profile);
        EXPECT_EQ(validationMessage(profile), c.message) << c.name;
    }
}

TEST(SshMessages, ConnectRulesReadTheLowerCasedFailure)
{
    struct Case {
        const char *failure;
        QString message;
    };
    // Some rows match on less than they seem to: "errno = 61" counts as refused without the word
    // itself, and "TIMED OUT" matches in capitals. The two kex errors begin alike, and what
    // follows "method" decides: "kex algos" gives the key exchange message, "encryption
    // client->server" the general algorithm one.
    const std::vector<Case> cases = {
        {"Failed to connect: Connection refused", SshMessages::kRefused},
        {"SocketException: OS Error (errno = 61)", SshMessages::kRefused},
        {"Timeout connecting to 10.0.0.9", SshMessages::kTimeout},
        {"operation TIMED OUT", SshMessages::kTimeout},
        {"Authentication failed: Access denied", SshMessages::kLoginFailed},
        {"Permission denied", SshMessages::kLoginFailed},
        {"bad password", SshMessages::kLoginFailed},
        // Refusal is tested before the login words.
        {"auth socket: connection refused", SshMessages::kRefused},
        {"Socket error: disconnected", SshMessages::kConnectFailed},
        // libssh's words for a handshake step both sides have no method in common for.
        {"kex error : no match for method kex algos: server [sntrup761x25519-sha512@openssh.com], client "
         "[curve25519-sha256]",
         SshMessages::kNoCommonKeyExchange},
        {"kex error : no match for method encryption client->server: server [aes128-cbc], client "
         "[aes256-gcm@openssh.com]",
         SshMessages::kNoCommonAlgorithm},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SshMessages::connectMessageFor(QString::fromUtf8(c.failure)), c.message) << c.failure;
}

TEST(SshMessages, SizeNotation)
{
    // The rows sit on the unit borders: 1023 is still bytes, 1024 is already KB. KB and MB are
    // whole numbers, so 1536 / 1024 = 1.5 becomes 2, while GB keeps one decimal and 1610612736 /
    // 1073741824 stays 1.5.
    const std::vector<std::pair<qint64, QString>> cases = {
        {0, QStringLiteral("0 B")},
        {1023, QStringLiteral("1023 B")},
        {1024, QStringLiteral("1 KB")},
        {1536, QStringLiteral("2 KB")}, // halves round upwards
        {4194304, QStringLiteral("4 MB")},
        {134217728, QStringLiteral("128 MB")},
        {1073741824, QStringLiteral("1.0 GB")},
        {1610612736, QStringLiteral("1.5 GB")},
    };
    for (const auto &[bytes, text] : cases)
        EXPECT_EQ(SshMessages::sizeNotation(bytes), text) << bytes;
}

TEST(SshExceptions, TextForms)
{
    // Without a cause the text must carry no trace of one; with a cause it follows the message
    // inside the same brackets.
    EXPECT_EQ(SshConnectionException(QStringLiteral("失败。")).toString(), QStringLiteral("SshConnectionException(失败。)"));
    EXPECT_EQ(SshConnectionException(QStringLiteral("失败。"), QStringLiteral("boom")).toString(),
              QStringLiteral("SshConnectionException(失败。, cause: boom)"));
    EXPECT_EQ(SftpConnectionException(QStringLiteral("SFTP 通道已关闭。")).toString(),
              QStringLiteral("SftpConnectionException(SFTP 通道已关闭。)"));
}

} // namespace
