#include <QCoreApplication>
#include <QGuiApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

// Every GoogleTest executable runs with a Qt application (offscreen platform) so that
// event loops, timers and coroutines work, and with Qt's test mode for standard
// paths so no test touches the user's real application-support folder.
int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application skips start-up work that must not run under tests.
    if (!qEnvironmentVariableIsSet("ORVEXDECK_TEST_RUNNER"))
        qputenv("ORVEXDECK_TEST_RUNNER", "true");
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication::setOrganizationName(QStringLiteral("OrvexDeckTests"));
    QGuiApplication::setApplicationName(QStringLiteral("OrvexDeckTests"));
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
