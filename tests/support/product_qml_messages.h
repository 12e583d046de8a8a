#pragma once

#include <QRegularExpression>
#include <QString>
#include <QtGlobal>

// QML errors and warnings raised by the application's own QML: type and reference
// errors, binding loops, properties that are missing or cannot be assigned, components
// that fail to load (anything located in a file of the OrvexDeck module), the engine's
// call of a function in a destroyed context, and a workbench view without a session
// scope above it. The test programs that build product views fail on them
// (gtest_qt_main.cpp, orvex_qml_test_setup.h); messages located in a test's own QML or
// in Qt's files are only printed.
namespace product_qml_messages {

bool isProductProblem(QtMsgType type, const QString &message);

// While one lives, product messages that match its pattern are expected and do not fail
// the running GoogleTest case (Qt Quick tests use TestCase.ignoreWarning instead).
class Expected {
public:
    explicit Expected(QRegularExpression pattern);
    ~Expected();
    Expected(const Expected &) = delete;
    Expected &operator=(const Expected &) = delete;

    // How many messages it took so far.
    int seen() const;

private:
    QRegularExpression pattern_;
    int seen_ = 0;

    friend bool takeExpected(const QString &message);
};

// True when a living Expected matches the message (and counts it there). Thread-safe:
// the message handler may run on any thread.
bool takeExpected(const QString &message);

} // namespace product_qml_messages
