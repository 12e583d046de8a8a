/*
 * Runs the system service and its controller against commands that really execute, then compares
 * the returned values with the files, units and process lists left behind. A test that touches
 * network interfaces or /etc/wifi enters the private namespace first; after that the sshd is
 * started and dressed as the robot, and a Login supplies the connection. Service tests await its
 * tasks directly, and those that finish dispose it; controller tests go through logIn() and read
 * the notice, error and busy state. Two helper classes watch the process list and the application
 * log for secrets while a switch runs.
 */
#include "dovrel_robot_computer.h"

#include "support/await_task.h"

#include "auth/store/in_memory_secure_storage.h"
#include "dovrel/dovrel_system_controller.h"
#include "dovrel/dovrel_system_service.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <cstdio>
#include <thread>

// The humanoid's system settings over its own SSH login, against a private sshd with
// real sudo and python3: the info script in a private network namespace, the type file,
// the Wi-Fi switch with a tmpfs over /etc/wifi, the services, and the overview's
// controller that runs them.
namespace {

using dovrel_robot::Login;
using dovrel_robot::readFile;
using dovrel_robot::writeFile;

const QString kActionFailed = QStringLiteral("操作失败，请重试。");

// Gives true for DovrelSystemCommandFailed and false when the task completes. Another exception
// type passes through and fails the test, so a lost connection thrown as something else is not
// mistaken for a failed step.
template<typename T>
bool failsOnTheRobot(QCoro::Task<T> task)
{
    try {
        awaitTask(std::move(task), 40000);
    } catch (const DovrelSystemCommandFailed &) {
        return true;
    }
    return false;
}

QStringList leftTemporaryFiles()
{
    return QDir(QStringLiteral("/tmp")).entryList({QStringLiteral("orvexdeck_wifi_conf*")}, QDir::Files | QDir::Hidden);
}

// Samples the machine's process list until stopped; keeps every line holding a secret.
class ProcessListWatch {
public:
    // The thread is started in the constructor's body, when the members it uses, the stop flag and
    // counter included, have been constructed.
    explicit ProcessListWatch(QStringList secrets) : secrets_(std::move(secrets))
    {
        thread_ = std::thread([this] {
            while (!stop_) {
                FILE *ps = popen("ps -eo args", "r");
                char line[8192];
                while (ps && fgets(line, sizeof line, ps)) {
                    const QString text = QString::fromUtf8(line);
                    // Each secret is searched for separately, so a line that holds two of them is
                    // kept twice.
                    for (const QString &secret : secrets_)
                        if (text.contains(secret))
                            seen_ << text.trimmed();
                }
                if (ps)
                    pclose(ps);
                ++samples_;
            }
        });
    }
    // Also ends the thread when a failed assertion or an exception leaves the test early;
    // destroying a std::thread that is still joinable would terminate the process.
    ~ProcessListWatch() { finish(); }
    // Sets the flag, waits for the current round to end, and then returns the hits. seen_ has no
    // lock, so it may be read just after the join. A second call, such as the destructor's, finds
    // nothing to join and does no harm.
    QStringList finish()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        return seen_;
    }
    // An empty hit list means something just when at least one round ran, so tests check this
    // count beside it.
    int samples() const { return samples_; }

private:
    QStringList secrets_;
    QStringList seen_;
    std::atomic<bool> stop_ = false;
    std::atomic<int> samples_ = 0;
    std::thread thread_;
};

// Collects what the application logs, from any thread, while it lives.
class MessageLog {
public:
    MessageLog()
    {
        // Set before the handler is installed, because a message can arrive from another thread at
        // once and the handler reaches the object through this pointer. Qt takes a plain function
        // here, so the lambda cannot capture, and one MessageLog may live at a time.
        current_ = this;
        previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            {
                // The inner block releases the lock before the previous handler is called, so
                // foreign code does not run while the mutex is held.
                std::lock_guard lock(current_->mutex_);
                current_->lines_ << text;
            }
            if (current_->previous_)
                current_->previous_(type, context, text);
        });
    }
    ~MessageLog()
    {
        // The old handler goes back first; clearing current_ before that would let a late message
        // go through a null pointer.
        qInstallMessageHandler(previous_);
        current_ = nullptr;
    }
    QString text() const
    {
        std::lock_guard lock(mutex_);
        return lines_.join(u'\n');
    }

private:
    inline static MessageLog *current_ = nullptr;
    QtMessageHandler previous_ = nullptr;
    mutable std::mutex mutex_;
    QStringList lines_;
};

// The overview's controller pointed at the private sshd as its user.
void logIn(DovrelSystemController &controller, const SshdFixture &sshd, const Login &login)
{
    controller.setHost(sshd.host());
    controller.setUsername(sshd.user());
    controller.setPassword(sshd.password());
    controller.setPortAndConnector(sshd.port(), login.connector);
}

TEST(DovrelSystemService, FetchReadsTheTypeFileServicesAndNetworkAndSwitchesServices)
{
    ENTER_PRIVATE_NETWORK();
    ASSERT_TRUE(dovrel_robot::addInterfaces(QStringLiteral("10.0.5.7/24"), QStringLiteral("192.168.149.1/24")));
    SshdFixture sshd;
    ASSERT_TRUE(sshd.start()) << sshd.error().toStdString();
    ASSERT_TRUE(dovrel_robot::dress(sshd)) << sshd.error().toStdString();
    Login login(sshd);
    auto service = std::make_shared<::DovrelSystemService>(login.login);

    DovrelSystemInfo info = awaitTask(service->fetch());
    EXPECT_EQ(info.machineType, QStringLiteral("DOVREL_H1"));
    EXPECT_EQ(info.version, QStringLiteral("v2.3.1"));
    EXPECT_EQ(info.versionDetail, QStringLiteral("2026-05-04"));
    EXPECT_EQ(info.asrLanguage, QStringLiteral("Chinese"));
    EXPECT_EQ(info.micType, std::nullopt);
    EXPECT_TRUE(info.mainServiceActive);
    EXPECT_TRUE(info.wifiServiceActive);
    EXPECT_EQ(info.eth, QStringLiteral("10.0.5.7/24"));
    EXPECT_EQ(info.wlanAddress(), QStringLiteral("192.168.149.1"));
    EXPECT_EQ(info.wifiMode, DovrelWifiMode::ap);
    EXPECT_EQ(info.wifiConnection, QStringLiteral("Dovrel-Hotspot"));

    // Joined to another network: a managed link outside the hotspot's range.
    ASSERT_TRUE(dovrel_robot::runIp({"addr", "del", "192.168.149.1/24", "dev", "wlan0"}));
    ASSERT_TRUE(dovrel_robot::runIp({"addr", "add", "10.9.0.4/16", "dev", "wlan0"}));
    ASSERT_TRUE(dovrel_robot::setWifiType(sshd, QStringLiteral("managed")));
    info = awaitTask(service->fetch());
    EXPECT_EQ(info.wifiMode, DovrelWifiMode::sta);
    EXPECT_EQ(info.wlan, QStringLiteral("10.9.0.4/16"));
    // With no link type and an address outside the hotspot's range, neither sign of a mode is
    // left, so the result is unknown rather than the last mode seen.
    ASSERT_TRUE(dovrel_robot::setWifiType(sshd, QString()));
    EXPECT_EQ(awaitTask(service->fetch()).wifiMode, DovrelWifiMode::unknown);

    awaitTask(service->setServiceState(QStringLiteral("dovrel.service"), DovrelServiceAction::stop));
    EXPECT_FALSE(sshd.stubUnitActive(QStringLiteral("dovrel.service")));
    EXPECT_FALSE(awaitTask(service->fetch()).mainServiceActive);
    // The list has to contain the systemctl call before the missing password proves anything: it
    // shows that the list was taken while the command ran.
    const QString stopping = sshd.stubProcessList(QStringLiteral("dovrel.service"), QStringLiteral("stop"));
    EXPECT_TRUE(stopping.contains(QStringLiteral("systemctl stop dovrel.service"))) << stopping.toStdString();
    EXPECT_FALSE(stopping.contains(sshd.password()));
    awaitTask(service->setServiceState(QStringLiteral("dovrel.service"), DovrelServiceAction::restart));
    EXPECT_TRUE(sshd.stubUnitActive(QStringLiteral("dovrel.service")));
    EXPECT_TRUE(failsOnTheRobot(service->setServiceState(QStringLiteral("no-such.service"), DovrelServiceAction::start)))
        << "a unit that does not exist is a failed step";
    awaitTask(::DovrelSystemService::dispose(service));
}

TEST(DovrelSystemService, SetConfigRewritesTheTypeFileAndAFailedWriteLeavesIt)
{
    SshdFixture sshd;
    ASSERT_TRUE(sshd.start()) << sshd.error().toStdString();
    ASSERT_TRUE(dovrel_robot::dress(sshd)) << sshd.error().toStdString();
    const QString folder = sshd.home() + QStringLiteral("/Dovrel");
    const QString typeFile = folder + QStringLiteral("/.typerc");
    // The file is built from awkward parts: an indented assignment, the same key a second time, a
    // longer key with the same beginning, and a last line without a newline. Just the first
    // MACHINE_TYPE may change.
    ASSERT_TRUE(writeFile(typeFile, QStringLiteral("# robot type\n  MACHINE_TYPE='DOVREL_H1'\nVERSION='v1'\n"
                                                   "MACHINE_TYPE='second'\nMACHINE_TYPE_OLD='x'")));
    ASSERT_TRUE(QFile::setPermissions(typeFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    Login login(sshd);
    auto service = std::make_shared<::DovrelSystemService>(login.login);

    // Single quotes are dropped from the value, so it's 'H2' is stored as 'its H2' inside the
    // file's own quotes. The next call uses a key the file lacks, which is appended after the
    // missing newline has been added.
    awaitTask(service->setConfig(QStringLiteral("MACHINE_TYPE"), QStringLiteral("it's 'H2'")));
    awaitTask(service->setConfig(QStringLiteral("MIC_TYPE"), QStringLiteral("环形麦克风")));
    EXPECT_EQ(readFile(typeFile), QStringLiteral("# robot type\nMACHINE_TYPE='its H2'\nVERSION='v1'\n"
                                                 "MACHINE_TYPE='second'\nMACHINE_TYPE_OLD='x'\nMIC_TYPE='环形麦克风'\n"));
    // For a file the current user can access, Qt reports the User flags beside the Owner flags, so
    // mode 0640 is expected with both sets.
    EXPECT_EQ(QFileInfo(typeFile).permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
                  | QFileDevice::ReadGroup)
        << "the file keeps its mode";
    EXPECT_EQ(QFileInfo(typeFile).owner(), sshd.user());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral(".typerc")})
        << "no temporary file stays beside it";

    // The folder refuses new files: the write fails and the file is whole.
    const QString before = readFile(typeFile);
    // The type file itself stays writable; just the folder refuses new entries. That the write
    // fails shows it goes through a new file in the folder instead of changing the old one in
    // place.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    EXPECT_TRUE(failsOnTheRobot(service->setConfig(QStringLiteral("ASR_LANGUAGE"), QStringLiteral("English"))));
    EXPECT_EQ(readFile(typeFile), before);
    // Write permission has to return before the next step, since removing a file needs it on the
    // folder.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

    ASSERT_TRUE(QFile::remove(typeFile));
    awaitTask(service->setConfig(QStringLiteral("ASR_LANGUAGE"), QStringLiteral("English")));
    EXPECT_EQ(readFile(typeFile), QStringLiteral("ASR_LANGUAGE='English'\n")) << "a missing file is created";
    awaitTask(::DovrelSystemService::dispose(service));
}

// Wi-Fi switches: a private network and mount namespace, the robot's hotspot password in
// its installed /etc/wifi/wifi_conf.py.
class DovrelSystemServiceWifi : public ::testing::Test {
protected:
    static QString installed() { return readFile(QStringLiteral("/etc/wifi/wifi_conf.py")); }
    // ssid and password are complete Python literals, quotes included. Both go into one arg()
    // call, which fills %2 and %3 together, so a percent sequence inside the SSID would not be
    // taken for a placeholder.
    static QString expectedConf(int mode, const QString &ssid, const QString &password)
    {
        return QStringLiteral("#!/usr/bin/python3\n#coding:utf8\n# Written by OrvexDeck.\nWIFI_MODE = %1  # 1=AP, 2=STA\n"
                              "WIFI_AP_PASSWORD = 'robot-ap-9'\nWIFI_STA_SSID = %2\nWIFI_STA_PASSWORD = %3\n")
            .arg(mode)
            .arg(ssid, password);
    }
    // The order matters: the private /etc/wifi has to be in place before the configuration is
    // written, or the write would go to the machine's own folder. The server starts last, when
    // what it shows to a login is ready.
    bool prepare()
    {
        if (!dovrel_robot::addInterfaces(QStringLiteral("10.0.5.7/24"), QStringLiteral("192.168.149.1/24"))
            || !dovrel_robot::enterPrivateWifiFolder(&createdWifiFolder))
            return false;
        // Set straight after entering, so that TearDown leaves the folder even when a later step
        // of prepare() fails.
        enteredWifiFolder = true;
        if (!writeFile(QStringLiteral("/etc/wifi/wifi_conf.py"),
                       QStringLiteral("#!/usr/bin/python3\nWIFI_MODE = 1\nWIFI_AP_PASSWORD = 'robot-ap-9'\n"
                                      "WIFI_STA_SSID = ''\nWIFI_STA_PASSWORD = ''\n")))
            return false;
        QFile::setPermissions(QStringLiteral("/etc/wifi/wifi_conf.py"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return sshd.start() && dovrel_robot::dress(sshd);
    }
    void TearDown() override
    {
        // The server stops before the private folder is left, so that no session is still working
        // in it.
        sshd.stop();
        if (enteredWifiFolder)
            dovrel_robot::leavePrivateWifiFolder(createdWifiFolder);
    }
    SshdFixture sshd;
    bool enteredWifiFolder = false;
    // Filled in by enterPrivateWifiFolder() and handed back on leaving, so the helper knows
    // whether it had created the folder.
    bool createdWifiFolder = false;
};

TEST_F(DovrelSystemServiceWifi, ClientAndHotspotGoThroughRealSudoKeepingTheRobotsHotspotPasswordElseTheSettingAndNoSecretInSight)
{
    ENTER_PRIVATE_NETWORK();
    ASSERT_TRUE(prepare()) << sshd.error().toStdString();
    Login login(sshd);
    auto keychain = std::make_shared<InMemorySecureStorage>();
    auto hotspotPassword = std::make_shared<DovrelHotspotPasswordSetting>(keychain);
    auto service = std::make_shared<::DovrelSystemService>(login.login, hotspotPassword);
    // The name and the password carry a quote, a backslash and non-ASCII text, which must survive
    // the SSH command, the shell and the Python file unchanged.
    const QString ssid = QStringLiteral("O'Neil 家");
    const QString password = QStringLiteral("pa'ss\\word9");
    {
        // Just the tail of the password is searched for. Escaping changes the part with the quote
        // and the backslash, but "word9" reads the same in each form, so an escaped leak is found
        // too.
        ProcessListWatch watch({QStringLiteral("word9"), QStringLiteral("robot-ap-9"), sshd.password()});
        awaitTask(service->applyWifiMode(DovrelWifiMode::sta, ssid, password), 40000);
        const QStringList seen = watch.finish();
        EXPECT_TRUE(seen.isEmpty()) << seen.join(u'\n').toStdString();
        EXPECT_GT(watch.samples(), 0);
    }
    // Without the C++ escapes the file holds 'O\'Neil 家' and 'pa\'ss\\word9'.
    const QString sta = expectedConf(2, QStringLiteral("'O\\'Neil 家'"), QStringLiteral("'pa\\'ss\\\\word9'"));
    EXPECT_EQ(installed(), sta);
    // The copy in the login's home has to match the installed file byte for byte.
    EXPECT_EQ(readFile(sshd.home() + QStringLiteral("/kelvador-toolbox/wifi_conf.py")), sta);
    EXPECT_TRUE(leftTemporaryFiles().isEmpty()) << leftTemporaryFiles().join(u' ').toStdString();
    const QString restarting = sshd.stubProcessList(QStringLiteral("wifi.service"), QStringLiteral("restart"));
    EXPECT_TRUE(restarting.contains(QStringLiteral("systemctl restart wifi.service"))) << restarting.toStdString();
    EXPECT_FALSE(restarting.contains(QStringLiteral("word9")));

    // The robot's python3 reads back exactly what was typed.
    QProcess python;
    // runpy executes the file as Python and returns its variables, so this checks the values the
    // robot gets, beyond the text compared above.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QStringLiteral("import runpy; c = runpy.run_path('/etc/wifi/wifi_conf.py'); "
                                                       "print(c['WIFI_STA_SSID'] + '|' + c['WIFI_STA_PASSWORD'])")});
    ASSERT_TRUE(python.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(), ssid + u'|' + password);

    awaitTask(service->applyWifiMode(DovrelWifiMode::ap), 40000);
    // Going back to the hotspot empties both client fields, so the old network's password does not
    // stay in the file, while robot-ap-9 is carried over again.
    EXPECT_EQ(installed(), expectedConf(1, QStringLiteral("''"), QStringLiteral("''")));
    EXPECT_TRUE(leftTemporaryFiles().isEmpty());

    // A robot whose installed file has no hotspot password, or that has none installed,
    // gets the setting's: the default while none is stored, then the one the user saved.
    const auto withSetting = [](QString conf, const QString &literal) {
        return conf.replace(QStringLiteral("'robot-ap-9'"), literal);
    };
    ASSERT_TRUE(writeFile(QStringLiteral("/etc/wifi/wifi_conf.py"), QStringLiteral("WIFI_MODE = 1\n")));
    {
        // The default password's word is also part of the folder name kelvador-toolbox, so a
        // command line that spells out that path counts as a hit here as well.
        ProcessListWatch watch({QStringLiteral("kelvador"), QStringLiteral("word9")});
        awaitTask(service->applyWifiMode(DovrelWifiMode::sta, ssid, password), 40000);
        const QStringList seen = watch.finish();
        EXPECT_TRUE(seen.isEmpty()) << seen.join(u'\n').toStdString();
    }
    EXPECT_EQ(installed(), withSetting(sta, QStringLiteral("'kelvador'")));
    ASSERT_TRUE(QFile::remove(QStringLiteral("/etc/wifi/wifi_conf.py")));
    awaitTask(service->applyWifiMode(DovrelWifiMode::ap), 40000);
    EXPECT_EQ(installed(), withSetting(expectedConf(1, QStringLiteral("''"), QStringLiteral("''")), QStringLiteral("'kelvador'")));

    const QString changed = QStringLiteral("Hot'spot 77");
    // write() reports through its result: an empty string means stored, any other text is the
    // reason for refusing. The refused "short" must not replace this value, which the later switch
    // proves.
    ASSERT_EQ(awaitTask(hotspotPassword->write(changed)), QString());
    EXPECT_NE(awaitTask(hotspotPassword->write(QStringLiteral("short"))), QString()) << "a too-short password was kept";
    // The previous switch installed a file with the default password. Without this reset the
    // robot's own password would win and the saved setting would not be used.
    ASSERT_TRUE(writeFile(QStringLiteral("/etc/wifi/wifi_conf.py"), QStringLiteral("WIFI_MODE = 1\n")));
    {
        MessageLog log;
        // "spot 77" is the part after the quote, so it looks the same before and after escaping.
        ProcessListWatch watch({QStringLiteral("spot 77"), QStringLiteral("word9")});
        awaitTask(service->applyWifiMode(DovrelWifiMode::sta, ssid, password), 40000);
        const QStringList seen = watch.finish();
        EXPECT_TRUE(seen.isEmpty()) << seen.join(u'\n').toStdString();
        EXPECT_GT(watch.samples(), 0);
        EXPECT_FALSE(log.text().contains(QStringLiteral("spot 77"))) << log.text().toStdString();
    }
    EXPECT_EQ(installed(), withSetting(sta, QStringLiteral("'Hot\\'spot 77'")));
    QProcess readBack;
    readBack.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral("-c"), QStringLiteral("import runpy; print(runpy.run_path('/etc/wifi/wifi_conf.py')['WIFI_AP_PASSWORD'])")});
    ASSERT_TRUE(readBack.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(readBack.readAllStandardOutput()).trimmed(), changed);
    EXPECT_TRUE(leftTemporaryFiles().isEmpty());
    awaitTask(::DovrelSystemService::dispose(service));
}

TEST_F(DovrelSystemServiceWifi, ARefusedSudoPasswordFailsTheSwitchAndLeavesNoFile)
{
    ENTER_PRIVATE_NETWORK();
    ASSERT_TRUE(prepare()) << sshd.error().toStdString();
    Login login(sshd);
    DovrelSystemController controller;
    logIn(controller, sshd, login);
    // The refresh runs while the password is still right and proves that the login works. The
    // change after it leaves the controller holding the old password, so the later failure comes
    // from that change.
    awaitTask(controller.refreshNow());
    ASSERT_TRUE(controller.hasInfo()) << controller.errorText().toStdString();
    const QString before = installed();
    ASSERT_TRUE(changeTestUserPassword(sshd, QStringLiteral("changed-on-the-robot")));
    awaitTask(controller.switchToStaNow(QStringLiteral("Home"), QStringLiteral("home-pass-1")), 60000);
    EXPECT_EQ(controller.error(), kActionFailed);
    EXPECT_EQ(controller.notice(), std::nullopt) << "no success line for a failed step";
    EXPECT_EQ(installed(), before);
    EXPECT_TRUE(leftTemporaryFiles().isEmpty());
    EXPECT_FALSE(controller.busy());
}

TEST_F(DovrelSystemServiceWifi, TheOverviewSavesTheHotspotPasswordItsSwitchWritesAndRefusesOneTooShort)
{
    ENTER_PRIVATE_NETWORK();
    ASSERT_TRUE(prepare()) << sshd.error().toStdString();
    // An installed file without a hotspot password makes the switch fall back to the saved
    // setting, which is what this test follows to the end.
    ASSERT_TRUE(writeFile(QStringLiteral("/etc/wifi/wifi_conf.py"), QStringLiteral("WIFI_MODE = 2\n")));
    Login login(sshd);
    DovrelSystemController controller;
    auto keychain = std::make_shared<InMemorySecureStorage>();
    controller.useHotspotPasswordStorage(keychain);
    logIn(controller, sshd, login);
    const QString entry = QString::fromLatin1(DovrelHotspotPasswordSetting::kEntry);

    awaitTask(controller.readHotspotPasswordNow());
    EXPECT_EQ(controller.hotspotPassword(), QStringLiteral("kelvador")) << "the default while none is stored";
    // Seven characters, one below the limit. The refusal has to show in three places: the error
    // text, the untouched keychain and the unchanged property.
    awaitTask(controller.saveHotspotPasswordNow(QStringLiteral("seven77")));
    EXPECT_EQ(controller.error(), QStringLiteral("热点密码至少需要 8 个字符。"));
    EXPECT_FALSE(keychain->items.contains(entry));
    EXPECT_EQ(controller.hotspotPassword(), QStringLiteral("kelvador"));
    awaitTask(controller.saveHotspotPasswordNow(QStringLiteral("robot-hall-42")));
    EXPECT_EQ(controller.notice(), QStringLiteral("热点密码已保存"));
    // A successful save also clears the error left by the refused one.
    EXPECT_EQ(controller.error(), std::nullopt);
    EXPECT_EQ(keychain->items.value(entry), QStringLiteral("robot-hall-42"));

    // 热点模式 on a robot without a hotspot password of its own installs the saved one.
    awaitTask(controller.switchToApNow(), 60000);
    EXPECT_EQ(controller.notice(), QStringLiteral("已切换到热点（AP）模式")) << controller.errorText().toStdString();
    // The newline in the searched text makes sure that nothing follows the closing quote on that
    // line.
    EXPECT_TRUE(installed().contains(QStringLiteral("WIFI_AP_PASSWORD = 'robot-hall-42'\n"))) << installed().toStdString();
    EXPECT_TRUE(leftTemporaryFiles().isEmpty());
}

TEST(DovrelSystemControllerFlow, ActionsShowTheirLineThenRefreshAfterTwoSecondsOneAtATime)
{
    ENTER_PRIVATE_NETWORK();
    ASSERT_TRUE(dovrel_robot::addInterfaces(QStringLiteral("10.0.5.7/24"), QString()));
    SshdFixture sshd;
    ASSERT_TRUE(sshd.start()) << sshd.error().toStdString();
    ASSERT_TRUE(dovrel_robot::dress(sshd)) << sshd.error().toStdString();
    Login login(sshd);
    DovrelSystemController controller;
    logIn(controller, sshd, login);
    awaitTask(controller.refreshNow());
    ASSERT_TRUE(controller.hasInfo()) << controller.errorText().toStdString();
    EXPECT_TRUE(controller.mainServiceActive());
    EXPECT_EQ(controller.firmware(), QStringLiteral("v2.3.1 (2026-05-04)"));
    EXPECT_EQ(controller.micType(), QString());

    QElapsedTimer timer;
    timer.start();
    // This form starts the action and returns, unlike the awaited ...Now() calls, so the states in
    // between can be observed. busy() must be true at once, because it is what turns the next
    // action away.
    controller.serviceAction(QStringLiteral("dovrel.service"), QStringLiteral("stop"));
    EXPECT_TRUE(controller.busy());
    // Sent while the first action runs, so it is dropped without being queued; the machine type
    // read at the end still shows the old value.
    controller.setConfig(QStringLiteral("MACHINE_TYPE"), QStringLiteral("dropped"), QStringLiteral("机型"));
    ASSERT_TRUE(spinUntil([&] { return controller.notice().has_value(); }, 20000));
    EXPECT_EQ(controller.noticeText(), QStringLiteral("dovrel.service 已停止"));
    EXPECT_TRUE(controller.busy()) << "the line shows before the 2 s pause ends";
    // The unit has stopped by now, but the controller shows the values of its last refresh until
    // the pause is over.
    EXPECT_TRUE(controller.mainServiceActive()) << "the values are read again after the pause";
    ASSERT_TRUE(spinUntil([&] { return !controller.busy(); }, 20000));
    // The pause is a coarse timer's 2 s, which may end up to 5 % early.
    EXPECT_GE(timer.elapsed(), 1900);
    EXPECT_FALSE(controller.mainServiceActive());
    EXPECT_EQ(controller.machineType(), QStringLiteral("DOVREL_H1")) << "the second action was dropped";

    // The awaited form covers the write, the pause and the new refresh, so the new value can be
    // checked directly after it.
    awaitTask(controller.setConfigNow(QStringLiteral("MACHINE_TYPE"), QStringLiteral("DOVREL_H2"), QStringLiteral("机型")));
    EXPECT_EQ(controller.noticeText(), QStringLiteral("机型 已更新（重启玩法服务后生效）"));
    EXPECT_EQ(controller.machineType(), QStringLiteral("DOVREL_H2"));
    EXPECT_EQ(controller.error(), std::nullopt);

    DovrelSystemController unreachable;
    unreachable.setHost(QStringLiteral("127.0.0.1"));
    unreachable.setUsername(sshd.user());
    unreachable.setPassword(sshd.password());
    // A free port has no listener, so the connection is refused. The failed first refresh has to
    // leave the controller without info and with its own error line.
    unreachable.setPortAndConnector(SshdFixture::freeLoopbackPort(), login.connector);
    awaitTask(unreachable.refreshNow());
    EXPECT_FALSE(unreachable.hasInfo());
    EXPECT_EQ(unreachable.errorText(), QStringLiteral("无法读取设备信息，请确认设备在线并允许 SSH。"));
}

} // namespace
