#include <QCoreApplication>
#include <QGuiApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

// Every GoogleTest executable runs with a Qt application (offscreen platform) so that
// event loops, timers and coroutines work, and with Qt's test mode for standard
// paths so no test touches the user's real application-support folder.
int main(int argc, char **argv)
{
    // Also when the build lists the tests (no display there, and no ctest environment).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication::setOrganizationName(QStringLiteral("OrvexDeckTests"));
    QGuiApplication::setApplicationName(QStringLiteral("OrvexDeckTests"));
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
