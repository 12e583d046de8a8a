#include "device_setup/wifi/wifi_command_runner.h"
#include "device_setup/wifi/wifi_connector.h"
#include "device_setup/wifi/wifi_scanner.h"
#include "support/task_outcome.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

namespace {

// A folder put first on PATH holding a fake nmcli: it logs its arguments and standard
// input and answers scans and joins like NetworkManager does.
class FakeNmcliOnPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        const QString script = QStringLiteral(
            "#!/bin/sh\n"
            "log=\"%1\"\n"
            "printf 'ARGS' >> \"$log\"\n"
            "for a in \"$@\"; do printf '|%s' \"$a\" >> \"$log\"; done\n"
            "printf '\\n' >> \"$log\"\n"
            "case \"$*\" in\n"
            "  *--ask*) IFS= read -r secret; printf 'STDIN|%s\\n' \"$secret\" >> \"$log\";\n"
            "           [ \"$secret\" = 'pa ss:w\"rd' ] || exit 4; echo joined > \"%2\" ;;\n"
            "  *connect*) echo joined > \"%2\" ;;\n"
            "  *ACTIVE,SSID,SECURITY,SIGNAL*) printf 'no:Lab\\\\:5G:WPA2:72\\nno:ZQ-Robot:--:30\\nno::WPA2:99\\n' ;;\n"
            "  *ACTIVE,SSID*) if [ -f \"%2\" ]; then printf 'yes:ZQ-Robot\\n'; else printf 'yes:Home\\n'; fi ;;\n"
            "esac\n"
            "exit 0\n")
                                   .arg(logPath(), folder_.filePath(QStringLiteral("state")));
        QFile file(folder_.filePath(QStringLiteral("nmcli")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(script.toUtf8());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        savedPath_ = qgetenv("PATH");
        qputenv("PATH", folder_.path().toUtf8() + ':' + savedPath_);
    }
    void TearDown() override { qputenv("PATH", savedPath_); }

    QString logPath() const { return folder_.filePath(QStringLiteral("calls.log")); }
    QString log() const
    {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir folder_;
    QByteArray savedPath_;
};

TEST_F(FakeNmcliOnPath, ScanAndJoinEndToEnd)
{
    SystemWifiScanner scanner(WifiSystemPlatform::linux);
    QList<WifiNetwork> found;
    runTask([](SystemWifiScanner &s, QList<WifiNetwork> &out) -> QCoro::Task<> {
        auto scanning = s.scan();
        out = co_await scanning;
    }(scanner, found));
    EXPECT_EQ(found, (QList<WifiNetwork>{{QStringLiteral("ZQ-Robot"), 30, false, false},
                                         {QStringLiteral("Lab:5G"), 72, true, false}}));

    SystemWifiConnector connector(WifiSystemPlatform::linux);
    const QString password = QStringLiteral("pa ss:w\"rd");
    const TaskOutcome joined = runTask(connector.connect({QStringLiteral("ZQ-Robot"), true, password}));
    EXPECT_FALSE(joined.failed) << joined.message.toStdString();
    const QString calls = log();
    EXPECT_TRUE(calls.contains(QStringLiteral("ARGS|--ask|device|wifi|connect|ZQ-Robot\n")));
    EXPECT_TRUE(calls.contains(QStringLiteral("STDIN|") + password + u'\n'));
    // The secret appears only where standard input was logged.
    for (const QString &line : calls.split(u'\n'))
        if (line.startsWith(QStringLiteral("ARGS")))
            EXPECT_FALSE(line.contains(QStringLiteral("pa ss"))) << line.toStdString();
    EXPECT_TRUE(calls.contains(QStringLiteral("ARGS|-t|-f|ACTIVE,SSID|dev|wifi|list|--rescan|no\n")));
}

TEST_F(FakeNmcliOnPath, WrongPasswordOnStandardInputFails)
{
    SystemWifiConnector connector(WifiSystemPlatform::linux);
    EXPECT_EQ(runTask(connector.connect({QStringLiteral("ZQ-Robot"), true, QStringLiteral("wrong")})).message,
              QStringLiteral("连接失败，请确认密码、Wi-Fi 权限或系统网络设置后重试。"));
}

TEST(WifiCommandRunner, KillsAToolPastItsTimeOutAndReportsTheTimeOut)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString pidFile = folder.filePath(QStringLiteral("pid"));
    WifiCommand command{QStringLiteral("/bin/sh"),
                        {QStringLiteral("-c"), QStringLiteral("echo $$ > \"$1\"; exec sleep 30"), QStringLiteral("sh"), pidFile},
                        std::chrono::milliseconds(300)};
    QString failure;
    QString failureClass;
    runTask([](WifiCommand c, QString &message, QString &kind) -> QCoro::Task<> {
        try {
            auto running = runWifiCommand(c);
            co_await running;
        } catch (const OrvexException &error) {
            message = error.message();
            kind = error.className();
        }
    }(command, failure, failureClass));
    EXPECT_EQ(failureClass, QStringLiteral("WifiCommandTimeoutException"));
    EXPECT_FALSE(failure.isEmpty());
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(file.readAll().trimmed().toLongLong());
    ASSERT_GT(pid, 0);
    EXPECT_NE(::kill(pid, 0), 0); // gone (and reaped)
}

TEST(WifiCommandRunner, MissingToolReadsAsFailedExit)
{
    WifiCommandResult missing;
    runTask([](WifiCommandResult &a) -> QCoro::Task<> {
        auto first = runWifiCommand({QStringLiteral("orvexdeck-no-such-tool"), {}, std::chrono::milliseconds(5000)});
        a = co_await first;
    }(missing));
    EXPECT_EQ(missing.exitCode, -1);
}

TEST(WifiCommandRunner, FeedsStandardInputAndKeepsOutputAndExitStatus)
{
    WifiCommandResult echoed;
    runTask([](WifiCommandResult &b) -> QCoro::Task<> {
        auto second = runWifiCommand({QStringLiteral("/bin/sh"),
                                      {QStringLiteral("-c"), QStringLiteral("cat; echo done; echo err >&2; exit 3")},
                                      std::chrono::milliseconds(5000), "from stdin\n"});
        b = co_await second;
    }(echoed));
    EXPECT_EQ(echoed.exitCode, 3);
    EXPECT_EQ(echoed.standardOutput, QStringLiteral("from stdin\ndone\n"));
}

} // namespace
