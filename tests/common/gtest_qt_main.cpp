#include "support/product_qml_messages.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStandardPaths>
#include <atomic>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

QtMessageHandler defaultQtMessagePrinter = nullptr;
std::atomic<bool> googleTestCasesRunning = false;
std::atomic<int> productQmlProblemsOutsideTests = 0;

// A QML error or warning of a product view fails the running test (it is printed first,
// so the log shows it where it happened); one outside the run fails the program.
void failOnProductQmlProblems(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    defaultQtMessagePrinter(type, context, message);
    if (!product_qml_messages::isProductProblem(type, message) || product_qml_messages::takeExpected(message))
        return;
    if (!googleTestCasesRunning) {
        ++productQmlProblemsOutsideTests;
        return;
    }
    ADD_FAILURE_AT(context.file ? context.file : __FILE__, context.file ? context.line : __LINE__)
        << "QML error or warning from the application's QML: " << message.toStdString();
}

} // namespace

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
    defaultQtMessagePrinter = qInstallMessageHandler(failOnProductQmlProblems);
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication::setOrganizationName(QStringLiteral("OrvexDeckTests"));
    QGuiApplication::setApplicationName(QStringLiteral("OrvexDeckTests"));
    int result = 0;
    {
        QGuiApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        googleTestCasesRunning = true;
        result = RUN_ALL_TESTS();
        googleTestCasesRunning = false;
    }
    if (productQmlProblemsOutsideTests > 0) {
        std::fprintf(stderr, "FAILED: %d QML error(s) or warning(s) from the application's QML outside the tests "
                             "(printed above).\n",
                     productQmlProblemsOutsideTests.load());
        return 1;
    }
    return result;
}
