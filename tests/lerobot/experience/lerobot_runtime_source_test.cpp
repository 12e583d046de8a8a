// Where the runtime gate says a runtime comes from: with no package beside the
// application, no installed runtime named and the manifest host left at its placeholder,
// the gate says that no source is set and names the settings instead of blaming the
// network; a host that is set but cannot be reached keeps the network text. A broken
// package beside the application sends the person to online repair only when a host is
// set; without one the texts name the package folder and what to set.
#include "lerobot/experience/lerobot_runtime_gate.h"

#include "lerobot/inspection/system_lerobot_runtime_service.h"
#include "runtime/runtime_download_service.h"
#include "runtime/runtime_messages.h"

#include "support/coro_test_support.h"
#include "support/scoped_environment.h"

#include <QDir>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs a real gate over a temporary home and checks the texts and buttons it shows for different
// settings of three environment variables. The fixture unsets the variables and makes an empty
// package folder; start() then builds a gate over both and waits for it to settle. A test
// therefore sets its variables and fills the folder before it calls start(). A further start()
// replaces the gate held in gate_, so a pointer returned earlier must not be used after it. The
// name list is shared by the fixture's clearing step and by the test that expects the names in the
// message.
const char *const kSourceVariables[] = {"ORVEXDECK_LEROBOT_RUNTIME", "ORVEXDECK_RUNTIME_BUNDLE",
                                        "ORVEXDECK_RUNTIME_MANIFEST_HOST"};

TEST(LeRobotRuntimeManifestHost, TheEnvironmentSetsTheHostAndOnlyAServerNameCounts)
{
    ScopedEnvironment environment;
    // std::nullopt unsets the variable, so a host set on the developer's machine cannot stand in
    // for the built-in one checked next.
    environment.set("ORVEXDECK_RUNTIME_MANIFEST_HOST", std::nullopt);
    EXPECT_FALSE(isUsableRuntimeManifestUrl(defaultRuntimeManifestUrl())) << "the built-in host is a placeholder";

    // A port and surrounding spaces are accepted. A name under "example", a path, a user part or
    // an inner space makes the address unusable.
    struct Case {
        const char *host;
        bool usable;
    } cases[] = {
        {"runtimes.lab.internal", true},
        {"127.0.0.1:8443", true},
        {"  runtimes.lab.internal  ", true},
        {"downloads.orvexdeck.example", false},
        {"example", false},
        {"runtimes.lab.internal/other", false},
        {"me@runtimes.lab.internal", false},
        {"runtimes lab", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.host);
        environment.set("ORVEXDECK_RUNTIME_MANIFEST_HOST", QByteArray(c.host));
        // The address is asked for again after the variable changes, so this also checks that the
        // environment is read at the call and not kept from an earlier row.
        const QUrl url = defaultRuntimeManifestUrl();
        EXPECT_EQ(isUsableRuntimeManifestUrl(url), c.usable) << url.toString().toStdString();
        // A service built with default options must agree with the free function, because the
        // gate's offer of online repair depends on a usable host.
        EXPECT_EQ(RuntimeDownloadService().remoteManifestConfigured(), c.usable);
        if (c.usable)
            EXPECT_EQ(url.toString(), "https://" + QString::fromLatin1(c.host).trimmed() + "/orvexdeck/runtimes/manifest.json");
    }
}

class LeRobotRuntimeSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        for (const char *name : kSourceVariables)
            environment_.set(name, std::nullopt);
        // The folder exists but is empty, so a gate finds no package in it, and writeBundleFile
        // can open files there without making the folder first.
        QDir().mkpath(path("bundle"));
    }
    QString path(const QString &name) const { return QDir(home_.path()).filePath(name); }
    void writeBundleFile(const QString &name, const QByteArray &bytes) const
    {
        // Truncating lets a test overwrite a file it wrote earlier. A failed open ends just this
        // helper, not the calling test, though the test is still marked failed.
        QFile file(QDir(path("bundle")).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // A manifest whose package for this platform is "r.zip" beside it.
    void writeBundleManifest(qint64 size, const QString &sha256) const
    {
        // Size and digest are parameters so that a test can make them disagree with the archive it
        // writes. The platform key has to match the platformId set in start(), or the manifest
        // would hold no entry for the gate under test. The ".invalid" host is reserved and never
        // resolves, so the archive can come only from the folder.
        writeBundleFile("manifest.json",
                        QStringLiteral(R"({"schemaVersion": 2, "components": {"lerobot-runtime": {"version": "1.3.0",
                            "series": "lerobot-vla", "platforms": {"linux-x64": {"url": "https://runtimes.invalid/r.zip",
                            "size": %1, "sha256": "%2", "format": "zip"}}}}})")
                            .arg(size)
                            .arg(sha256)
                            .toUtf8());
    }
    // "127.0.0.1:<port>" of a loopback port nobody listens on.
    static QByteArray closedLoopbackHost()
    {
        // Listening without a port number lets the system pick a free one. The number is read
        // before close(), since a closed server reports port 0.
        QTcpServer probe;
        EXPECT_TRUE(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        return QByteArray("127.0.0.1:") + QByteArray::number(port);
    }

    // A gate over a runtime folder that holds nothing, an empty package folder and the
    // given manifest address (none: the application's own).
    LeRobotRuntimeGate *start(std::optional<QUrl> manifest = std::nullopt)
    {
        // Nothing creates the "runtime" folder under the temporary home, so there is no installed
        // runtime to find.
        const LeRobotRuntimePaths paths = LeRobotRuntimePaths::fromRuntimeRoot(path("runtime"));
        auto system = std::make_shared<SystemLeRobotRuntimeService>(paths, LeRobotWorkspacePaths(path("workspace")));
        RuntimeDownloadServiceOptions options;
        // Without an argument the options keep their own default address, which depends on the
        // environment; variables must be set before start() is called.
        if (manifest)
            options.manifestUrl = *manifest;
        // Five seconds for the manifest keeps a silent host well inside the 60 second wait below.
        options.manifestTimeout = std::chrono::milliseconds(5000);
        const QString bundle = path("bundle");
        // The folder is captured by value because the service keeps this callback after start()
        // has returned.
        options.bundleDirectory = [bundle] { return bundle; };
        // A fixed platform makes the test manifest's one entry apply on whatever machine runs the
        // tests.
        options.platformId = QStringLiteral("linux-x64");
        gate_ = std::make_unique<LeRobotRuntimeGate>(
            LeRobotRuntimeGate::Services{system, system, std::make_shared<RuntimeDownloadService>(options), paths});
        gate_->start();
        // The gate works asynchronously after start(), so the wait needs the check finished, the
        // offer loaded and a message present. A timeout is recorded as a failure, but the gate is
        // still returned.
        EXPECT_TRUE(spinUntil([&] { return gate_->checked() && !gate_->offerLoading() && gate_->message(); }, 60000));
        return gate_.get();
    }

    // Members are destroyed in reverse order, so the gate goes first, while the folder and the
    // environment it was built over still exist.
    QTemporaryDir home_;
    ScopedEnvironment environment_;
    std::unique_ptr<LeRobotRuntimeGate> gate_;
};

TEST_F(LeRobotRuntimeSourceTest, WithNoSourceSetTheGateNamesWhatToSet)
{
    LeRobotRuntimeGate *gate = start();
    EXPECT_TRUE(gate->needsDownload());
    EXPECT_TRUE(gate->sourceUnconfigured());
    const QVariantMap view = gate->view();
    EXPECT_EQ(view["title"], "未配置 SO-ARM101 支持文件来源");
    EXPECT_EQ(view["explanation"],
              "此版本没有随附 SO-ARM101 支持文件，也没有配置获取它的服务器，OrvexDeck 无法自动准备；检查网络不能解决这个问题。");
    const QString message = view["message"].toString();
    for (const char *name : kSourceVariables)
        EXPECT_TRUE(message.contains(QLatin1String(name))) << name;
    // Only the message is searched for the word for network: the explanation above does use it, to
    // say that checking the network will not help.
    EXPECT_FALSE(message.contains("网络")) << message.toStdString();
    EXPECT_EQ(view["action"], "retry") << "no online repair: it could only ask the same missing host";
    EXPECT_EQ(view["primaryLabel"], "重新检查");
    EXPECT_FALSE(gate->repairAvailable());

    // Checking again finds the same.
    gate->download();
    ASSERT_TRUE(spinUntil([&] { return !gate->offerLoading() && gate->message(); }, 30000));
    EXPECT_EQ(gate->view()["title"], "未配置 SO-ARM101 支持文件来源");
}

TEST_F(LeRobotRuntimeSourceTest, ASourceThatIsSetButGivesNoRuntimeIsNamedWithItsFolder)
{
    // The first folder is never created, and the second exists without a manifest.json. Both count
    // as a source that is set, so the gate reports what is wrong with it.
    struct Case {
        const char *name;
        const char *variable;
        QString folder;
        QString says;
    } cases[] = {
        {"installed runtime", "ORVEXDECK_LEROBOT_RUNTIME", path("elsewhere/runtime"),
         "ORVEXDECK_LEROBOT_RUNTIME 指向的文件夹不是可用的 SO-ARM101 运行环境："},
        {"package folder", "ORVEXDECK_RUNTIME_BUNDLE", path("bundle"), "ORVEXDECK_RUNTIME_BUNDLE 指向的文件夹中没有 manifest.json："},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scope for each row takes the previous row's variable away, so exactly one source
        // is named at a time.
        ScopedEnvironment set;
        set.set(c.variable, QFile::encodeName(c.folder));
        LeRobotRuntimeGate *gate = start();
        EXPECT_FALSE(gate->sourceUnconfigured());
        const QVariantMap view = gate->view();
        EXPECT_EQ(view["title"], "SO-ARM101 准备未完成");
        // The expected text is the fault, the folder and the advice joined. The advice differs by
        // variable: a bad installed runtime can be replaced by a package or a host, an empty
        // package folder by its contents or a host.
        EXPECT_EQ(view["message"], c.says + c.folder
                                      + (QLatin1String(c.variable) == QLatin1String("ORVEXDECK_LEROBOT_RUNTIME")
                                             ? QStringLiteral("。请检查其中的 orvexdeck-runtime.json 和程序文件，或用 "
                                                              "ORVEXDECK_RUNTIME_BUNDLE、ORVEXDECK_RUNTIME_MANIFEST_HOST "
                                                              "提供运行环境包，然后重新打开 OrvexDeck。")
                                             : QStringLiteral("。请放入运行环境包，或设置 ORVEXDECK_RUNTIME_MANIFEST_HOST，"
                                                              "然后重新打开 OrvexDeck。")));
        EXPECT_EQ(view["action"], "retry");
    }
}

TEST_F(LeRobotRuntimeSourceTest, AHostThatIsSetButUnreachableKeepsTheNetworkTextAndTheRepair)
{
    // Named through the environment as a person would.
    environment_.set("ORVEXDECK_RUNTIME_MANIFEST_HOST", closedLoopbackHost());
    // The address is read after the variable was set, so the argument carries the closed loopback
    // port. The connection is refused, which is the failure under test.
    LeRobotRuntimeGate *gate = start(defaultRuntimeManifestUrl());
    EXPECT_FALSE(gate->sourceUnconfigured());
    const QVariantMap view = gate->view();
    EXPECT_EQ(view["title"], "SO-ARM101 初始化未完成");
    EXPECT_EQ(view["message"], "无法连接到运行环境服务，请检查网络后重试。");
    // Repair is offered because a usable host is configured; that it cannot be reached right now
    // does not withdraw the offer.
    EXPECT_EQ(view["action"], "repair");
    EXPECT_EQ(view["primaryLabel"], "在线修复");
}

TEST_F(LeRobotRuntimeSourceTest, ABrokenLocalPackageOffersOnlineRepairOnlyWithAHost)
{
    struct Case {
        const char *name;
        std::function<void()> damage;
        QString fault;
    } cases[] = {
        {"damaged manifest", [&] { writeBundleFile("manifest.json", "{ not json"); },
         "随软件提供的 SO-ARM101 支持信息损坏"},
        {"missing archive", [&] { writeBundleManifest(4, QString(64, 'a')); }, "随软件提供的 SO-ARM101 支持文件缺失"},
        {"short archive",
         [&] {
             // The manifest promises 5 bytes while "ZIP!" has 4, so the size check fails before
             // the digest matters.
             writeBundleManifest(5, QString(64, 'a'));
             writeBundleFile("r.zip", "ZIP!");
         },
         "随软件提供的 SO-ARM101 支持文件不完整"},
        {"archive failing its check",
         [&] {
             // Here the size of 4 matches, which leaves the digest as the fault: 64 times "a" is
             // not the SHA-256 of "ZIP!".
             writeBundleManifest(4, QString(64, 'a'));
             writeBundleFile("r.zip", "ZIP!");
         },
         "随软件提供的 SO-ARM101 支持文件校验未通过"},
    };
    const QString folder = path("bundle");
    // The pass without a host comes last on purpose: the steps after the loops go on with the gate
    // it leaves in gate_.
    for (const bool host : {true, false}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (host ? ", host set" : ", no host"));
            // Leftovers would change the fault. An r.zip of 4 bytes from an earlier row would turn
            // "missing archive" into a failed digest check.
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
            c.damage();
            ScopedEnvironment set;
            if (host)
                set.set("ORVEXDECK_RUNTIME_MANIFEST_HOST", closedLoopbackHost());
            LeRobotRuntimeGate *gate = start();
            // start() waits for a message but not for the end of a download, so the view is read
            // only once that has stopped too.
            ASSERT_TRUE(spinUntil([&] { return !gate->downloading(); }, 30000));
            EXPECT_FALSE(gate->sourceUnconfigured()) << "a package is there, only broken";
            const QVariantMap view = gate->view();
            const QString explanation = view["explanation"].toString();
            if (host) {
                EXPECT_EQ(view["message"], c.fault + "，请使用“在线修复”。");
                EXPECT_TRUE(gate->repairAvailable());
                EXPECT_EQ(view["action"], "repair");
                EXPECT_EQ(view["primaryLabel"], "在线修复");
                EXPECT_TRUE(explanation.contains("修复会")) << explanation.toStdString();
                continue;
            }
            // Without a host the expected text comes from the shared message function, which is
            // given the folder so that the person knows where to look.
            EXPECT_EQ(view["message"], unusableLocalRuntimePackageMessage(c.fault, folder, false));
            EXPECT_FALSE(gate->repairAvailable());
            EXPECT_EQ(view["action"], "retry");
            EXPECT_EQ(view["primaryLabel"], "重新尝试");
            EXPECT_EQ(view["secondaryLabel"], "");
            // Title and explanation are searched as well, so that no text promises a repair for
            // which there is no button.
            for (const QString &text : {view["title"].toString(), explanation})
                EXPECT_FALSE(text.contains("在线修复") || text.contains("联网修复")) << text.toStdString();
        }
    }

    // Without a host, retrying reads the folder again, so putting it right is seen.
    writeBundleFile("manifest.json", "{ not json");
    // The folder last held an archive with a wrong digest. A message about a damaged manifest can
    // therefore come only from reading the folder again.
    gate_->download();
    ASSERT_TRUE(spinUntil([&] { return !gate_->offerLoading() && !gate_->downloading() && gate_->message(); }, 30000));
    EXPECT_EQ(gate_->message(), unusableLocalRuntimePackageMessage("随软件提供的 SO-ARM101 支持信息损坏", folder, false));

    // Online repair, not offered, still says why it cannot run.
    gate_->repairOnline();
    ASSERT_TRUE(spinUntil([&] { return !gate_->offerLoading() && gate_->message(); }, 30000));
    EXPECT_EQ(gate_->message(),
              "在线修复未完成。没有配置运行环境清单的主机（ORVEXDECK_RUNTIME_MANIFEST_HOST），无法联网获取 SO-ARM101 支持文件。");
    EXPECT_FALSE(gate_->repairAvailable());
}

} // namespace
