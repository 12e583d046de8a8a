#pragma once

#include "support/product_qml_messages.h"
#include "ui/theme/orvex_theme_controller.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QTest>
#include <memory>

// What every Qt Quick Test runner of the application sets up before its QML files run.
namespace orvex_qml_test {

inline QtMessageHandler &testLogHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

// A QML error or warning of a product view fails the test function it comes in (or the
// program, outside one). QtTest's log handler decides: it drops a message the test
// expects (TestCase.ignoreWarning) and fails on the rest through failOnWarning.
inline void failOnProductQmlProblems(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const bool problem = product_qml_messages::isProductProblem(type, message);
    if (problem && type == QtWarningMsg)
        QTest::failOnWarning(message.toUtf8().constData());
    testLogHandler()(type, context, message);
    // QtTest fails only on warnings; tests cannot expect anything worse.
    if (problem && type != QtWarningMsg)
        QTest::qFail("QML error from the application's QML (above)", context.file, context.line);
}

// QtTest installs its log handler when the first test case starts, after the first
// file's views were built; starting the log before that puts the handler above it for
// the whole run.
inline void watchProductQmlMessages(QQmlEngine *engine)
{
    if (testLogHandler())
        return;
    QQmlComponent component(engine);
    component.setData("import QtTest\nTestResult {}", QUrl());
    const std::unique_ptr<QObject> result(component.create());
    if (!result)
        qFatal("QtTest's TestResult did not load: %s", qPrintable(component.errorString()));
    QMetaObject::invokeMethod(result.get(), "startLogging");
    testLogHandler() = qInstallMessageHandler(failOnProductQmlProblems);
}

inline void prepareApplication() { QStandardPaths::setTestModeEnabled(true); }

// The QML files import the application module from resources. Referencing the library
// keeps the linker from dropping it, so its QML module registers itself first.
inline void prepareEngine(QQmlEngine *engine)
{
    OrvexThemeController::instance();
    engine->addImportPath(QStringLiteral("qrc:/"));
    watchProductQmlMessages(engine);
}

} // namespace orvex_qml_test
