#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

// A test that mounts file systems runs again in a private mount namespace (unshare -m,
// mounts kept private), so that what it mounts stays its own and ends with it.
enum class PrivateMountRun {
    here,        // inside the namespace: run the body
    ranInside,   // outside: the inner run's outcome has been reported
    unavailable, // the machine cannot make mount namespaces: the test skips
};

inline constexpr char kPrivateMountMarker[] = "ORVEXDECK_TEST_PRIVATE_MOUNTS";

inline PrivateMountRun enterPrivateMounts(QString *reason)
{
    if (qEnvironmentVariableIsSet(kPrivateMountMarker))
        return PrivateMountRun::here;
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")}) != 0) {
        *reason = QStringLiteral("mount namespaces cannot be created here (needs root and unshare -m)");
        return PrivateMountRun::unavailable;
    }
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kPrivateMountMarker), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("unshare"),
                  {QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"),
                   QCoreApplication::applicationFilePath(),
                   QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromUtf8(info->test_suite_name()),
                                                              QString::fromUtf8(info->name()))});
    process.waitForFinished(-1);
    const int exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    EXPECT_EQ(exitCode, 0) << process.readAll().toStdString();
    return PrivateMountRun::ranInside;
}

#define ENTER_PRIVATE_MOUNTS()                                                                                         \
    do {                                                                                                               \
        QString unavailableReason;                                                                                     \
        switch (enterPrivateMounts(&unavailableReason)) {                                                              \
        case PrivateMountRun::here: break;                                                                             \
        case PrivateMountRun::ranInside: return;                                                                       \
        case PrivateMountRun::unavailable: GTEST_SKIP() << unavailableReason.toStdString();                           \
        }                                                                                                              \
    } while (false)

// A tmpfs of the given size ("1536M") on the folder; only inside the private namespace.
inline bool mountPrivateTmpfs(const QString &folder, const QString &size)
{
    if (!qEnvironmentVariableIsSet(kPrivateMountMarker))
        return false;
    return QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                       QStringLiteral("size=") + size, QStringLiteral("tmpfs"), folder})
           == 0;
}
