/*
 * Tests reading the robot computer and switching its services at two levels. The service tests
 * share one sshd and call fetch and setService directly; the panel state tests start a server
 * each, because they change its password, its units or its host key. Results are compared with an
 * independent view: local tools and Qt for the facts, the stub unit for a switch, and the server's
 * log for the number of logins. Facts must be loaded before a switch or its status text can be
 * judged.
 */
#include "brevian_robot_computer.h"

#include "support/await_task.h"

#include "brevian/brevian_overview_state.h"
#include "brevian/brevian_system_service.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTest>
#include <gtest/gtest.h>

// The robot computer's facts and service switches over the arm's own SSH login, against a
// private sshd with real sudo and a stub systemctl: the service itself, then the panel
// state that shows it.
namespace {

using brevian_robot::Login;

// Gives the program's trimmed output, waiting up to 10 s. A program that cannot start yields an
// empty string, so the comparison with the robot's value fails instead of the helper.
QString localOutput(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// One server serves the whole suite, so a test must leave its units as it found them: the fetch
// test expects the app service stopped.
class BrevianSystemService : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sshd_ = new SshdFixture();
        ASSERT_TRUE(sshd_->start()) << sshd_->error().toStdString();
        ASSERT_TRUE(brevian_robot::dress(*sshd_, false)) << sshd_->error().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete sshd_;
        sshd_ = nullptr;
    }
    // Stops each test early when the suite's server did not come up; the pointer is checked before
    // the port is read.
    void SetUp() override { ASSERT_TRUE(sshd_ && sshd_->port() != 0); }

    inline static SshdFixture *sshd_ = nullptr;
};

TEST_F(BrevianSystemService, FetchReadsTheMachineItLogsInTo)
{
    Login login(*sshd_);
    // The leading :: is needed because the fixture has the same name as the class under test and
    // would be found first.
    auto service = std::make_shared<::BrevianSystemService>(login.login);
    const BrevianSystemInfo info = awaitTask(service->fetch());
    EXPECT_EQ(info.host, QSysInfo::machineHostName());
    EXPECT_EQ(info.kernel, QSysInfo::kernelVersion());
    EXPECT_EQ(info.arch, localOutput(QStringLiteral("uname"), {QStringLiteral("-m")}));
    EXPECT_EQ(info.cores, localOutput(QStringLiteral("nproc"), {}).toLongLong());
    ASSERT_TRUE(info.memTotalKb.has_value());
    EXPECT_GT(*info.memTotalKb, 0);
    ASSERT_TRUE(info.memAvailableKb.has_value());
    ASSERT_TRUE(info.uptimeSeconds.has_value());
    EXPECT_GT(*info.uptimeSeconds, 0);
    EXPECT_FALSE(info.appActive);
    EXPECT_FALSE(info.wifiInstalled) << "this robot has no wifi unit";
    QFile osRelease(QStringLiteral("/etc/os-release"));
    ASSERT_TRUE(osRelease.open(QIODevice::ReadOnly));
    // The name is searched for together with its quotes, so a cut-off name does not pass. A
    // missing name becomes "?" in quotes, which fails as well.
    EXPECT_TRUE(QString::fromUtf8(osRelease.readAll()).contains(u'"' + info.os.value_or(QStringLiteral("?")) + u'"'));

    // A second read goes over the same login.
    const int logins = brevian_robot::acceptedLogins(*sshd_);
    // An unchanged count of accepted passwords shows that the second read opened no new login.
    awaitTask(service->fetch());
    EXPECT_EQ(brevian_robot::acceptedLogins(*sshd_), logins);
    awaitTask(::BrevianSystemService::dispose(service));
}

TEST_F(BrevianSystemService, StartAndStopGoThroughRealSudoWithThePasswordOnlyOnItsInput)
{
    Login login(*sshd_);
    auto service = std::make_shared<::BrevianSystemService>(login.login);
    const QString unit = QStringLiteral("start_app_node.service");
    EXPECT_TRUE(awaitTask(service->setService(unit, true)));
    EXPECT_TRUE(sshd_->stubUnitActive(unit));
    EXPECT_TRUE(awaitTask(service->fetch()).appActive);
    const QString running = sshd_->stubProcessList(unit, QStringLiteral("start"));
    // Finding the command first proves that the list was taken while systemctl ran; without that,
    // the missing password would prove nothing.
    EXPECT_TRUE(running.contains(QStringLiteral("systemctl start start_app_node.service"))) << running.toStdString();
    EXPECT_FALSE(running.contains(sshd_->password())) << "the password is never on a command line";

    // Besides testing the stop, this returns the shared server's unit to its stopped state.
    EXPECT_TRUE(awaitTask(service->setService(unit, false)));
    EXPECT_FALSE(sshd_->stubUnitActive(unit));
    EXPECT_FALSE(sshd_->stubProcessList(unit, QStringLiteral("stop")).contains(sshd_->password()));
    EXPECT_FALSE(awaitTask(service->setService(QStringLiteral("no-such.service"), true)))
        << "a unit that cannot change is a failed switch";
    awaitTask(::BrevianSystemService::dispose(service));
}

// The panel state over its own server: the user's password changes under it.
class BrevianOverviewSwitches : public ::testing::Test {
protected:
    // The server must be running before its port is handed on. The state uses the connector of the
    // test's own login, and with it that login's host key record. True adds the wifi unit, already
    // running.
    void SetUp() override
    {
        ASSERT_TRUE(sshd.start()) << sshd.error().toStdString();
        ASSERT_TRUE(brevian_robot::dress(sshd, true)) << sshd.error().toStdString();
        login = std::make_unique<Login>(sshd);
        state.setHost(sshd.host());
        state.setUsername(sshd.user());
        state.setPassword(sshd.password());
        state.setPortAndConnector(sshd.port(), login->connector);
    }

    // An index past the end gives an empty map, so a missing row shows up as a failed comparison
    // and not as a crash.
    QVariantMap serviceRow(int index) const { return state.services().value(index).toMap(); }

    // Members are destroyed in reverse order: the state goes first, then the login whose connector
    // it was given, then the server both talk to.
    SshdFixture sshd;
    std::unique_ptr<Login> login;
    BrevianOverviewState state;
};

TEST_F(BrevianOverviewSwitches, LoadsTheFactsThenSwitchesAndIgnoresASecondToggle)
{
    // No read has been started yet, so a state that is merely configured already counts as
    // loading.
    EXPECT_TRUE(state.loading()) << "loading until the first read";
    EXPECT_EQ(serviceRow(0).value("status").toString(), QStringLiteral("读取中…"));
    awaitTask(state.loadNow());
    ASSERT_TRUE(state.hasInfo()) << state.errorText().toStdString();
    QStringList labels;
    for (const QVariant &feature : state.features())
        labels << feature.toMap().value("label").toString();
    EXPECT_EQ(labels, (QStringList{"主机名", "系统", "内核", "处理器", "内存", "运行时间", "设备地址"}));
    EXPECT_EQ(state.features().at(0).toMap().value("value").toString(), QSysInfo::machineHostName());
    ASSERT_EQ(state.services().size(), 2) << "the robot has the wifi unit";
    EXPECT_EQ(serviceRow(0).value("title").toString(), QStringLiteral("玩法服务"));
    EXPECT_EQ(serviceRow(0).value("status").toString(), QStringLiteral("已停止"));
    EXPECT_EQ(serviceRow(1).value("title").toString(), QStringLiteral("wifi 服务"));
    EXPECT_EQ(serviceRow(1).value("subtitle").toString(), QStringLiteral("wifi.service"));
    EXPECT_EQ(serviceRow(1).value("status").toString(), QStringLiteral("运行中"));

    QElapsedTimer timer;
    // Started before the toggle, so the measured time covers the switch and the pause that follows
    // it.
    timer.start();
    state.toggleService(QStringLiteral("start_app_node.service"), true);
    EXPECT_TRUE(state.switching());
    // The unit is active before the switch is over, because the state still waits and reads the
    // facts again. The second toggle lands in that gap, while switching() is still true.
    ASSERT_TRUE(spinUntil([&] { return sshd.stubUnitActive(QStringLiteral("start_app_node.service")); }, 10000));
    state.toggleService(QStringLiteral("wifi.service"), false); // ignored: a switch is running
    ASSERT_TRUE(spinUntil([&] { return !state.switching(); }, 20000));
    EXPECT_GE(timer.elapsed(), 2000) << "the unit is given 2 s before the facts are read again";
    EXPECT_TRUE(sshd.stubUnitActive(QStringLiteral("wifi.service"))) << "the second toggle did nothing";
    EXPECT_EQ(serviceRow(0).value("on").toBool(), true);
    EXPECT_EQ(serviceRow(0).value("status").toString(), QStringLiteral("运行中"));
    EXPECT_EQ(state.switchErrorText(), QString());
}

TEST_F(BrevianOverviewSwitches, ARefusedPasswordSaysTheSwitchFailedAndShowsTheUnitAsItIs)
{
    // The facts are loaded while the password is still right. After the change, the state holds
    // the old password, which sudo on the robot refuses.
    awaitTask(state.loadNow());
    ASSERT_TRUE(state.hasInfo());
    ASSERT_TRUE(brevian_robot::changePassword(sshd, QStringLiteral("changed-on-the-robot")));
    // Awaits the whole switch, including the new read of the facts, so the checks below need no
    // polling.
    awaitTask(state.toggleServiceNow(QStringLiteral("start_app_node.service"), true), 40000);
    EXPECT_FALSE(sshd.stubUnitActive(QStringLiteral("start_app_node.service")));
    EXPECT_EQ(state.switchErrorText(), QStringLiteral("操作失败，请重试。"));
    EXPECT_EQ(serviceRow(0).value("on").toBool(), false) << "the refreshed facts show the unit still stopped";
    EXPECT_FALSE(state.switching());
}

TEST(BrevianOverviewHostKey, ARobotWithANewHostKeyIsRefusedAndEarlierFactsStay)
{
    SshdFixture sshd;
    ASSERT_TRUE(sshd.start()) << sshd.error().toStdString();
    Login login(sshd);
    BrevianOverviewState state;
    state.setHost(sshd.host());
    state.setUsername(sshd.user());
    state.setPassword(sshd.password());
    state.setPortAndConnector(sshd.port(), login.connector);
    awaitTask(state.loadNow());
    ASSERT_TRUE(state.hasInfo()) << state.errorText().toStdString();

    ASSERT_TRUE(sshd.restartWithNewHostKey()) << sshd.error().toStdString();
    // A new state with no facts of its own, but with the same connector, so the first key is still
    // on record when the server presents another.
    BrevianOverviewState fresh;
    fresh.setHost(sshd.host());
    fresh.setUsername(sshd.user());
    fresh.setPassword(sshd.password());
    fresh.setPortAndConnector(sshd.port(), login.connector);
    // Counted after the restart and just before the load, so that a single accepted password
    // during the load would change it.
    const int logins = brevian_robot::acceptedLogins(sshd);
    awaitTask(fresh.loadNow());
    EXPECT_FALSE(fresh.hasInfo());
    EXPECT_FALSE(fresh.loading());
    EXPECT_EQ(fresh.errorText(), QStringLiteral("无法读取机器信息，请确认设备在线并允许 SSH。"));
    EXPECT_EQ(brevian_robot::acceptedLogins(sshd), logins) << "the password never went to the new key";
    // With no facts to show, the row keeps its reading text even though loading has ended; the
    // failure is told by errorText alone.
    EXPECT_EQ(fresh.services().value(0).toMap().value("status").toString(), QStringLiteral("读取中…"));
}

} // namespace
