#include "support/product_qml_messages.h"

#include <QUrl>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

QString sourceFileUrl(const QString &relative)
{
    return QUrl::fromLocalFile(QStringLiteral(ORVEXDECK_SOURCE_DIR "/") + relative).toString();
}

struct MessageCase {
    const char *name;
    QtMsgType type;
    QString message;
    bool productProblem;
};

} // namespace

TEST(ProductQmlMessages, TellsProductErrorsFromTestAndQtMessages)
{
    const MessageCase cases[] = {
        {"type error", QtWarningMsg,
         "qrc:/OrvexDeck/OrvexFadePageSwitcher.qml:64: TypeError: Cannot read property 'keyOf' of null", true},
        {"binding loop", QtWarningMsg,
         R"(qrc:/OrvexDeck/BrevianOverviewPanel.qml:136:9: QML Text: Binding loop detected for property "height")",
         true},
        {"unable to assign", QtWarningMsg, "qrc:/OrvexDeck/HubView.qml:12:5: Unable to assign [undefined] to QString",
         true},
        {"reference error", QtWarningMsg, "qrc:/OrvexDeck/HubView.qml:40: ReferenceError: hub is not defined", true},
        {"script file", QtWarningMsg, "qrc:/OrvexDeck/agent_markdown.mjs:8: TypeError: x is undefined", true},
        {"invalid context", QtWarningMsg,
         "QQmlVMEMetaObject: Internal error - attempted to evaluate a function in an invalid context", true},
        {"view without scope", QtWarningMsg,
         "qrc:/OrvexDeck/TerminalPanel.qml:20: Error: WorkbenchSessionScope: a workbench view looked up its "
         "sessions without a scope above it.",
         true},
        {"component quoted by C++", QtWarningMsg,
         R"(OrvexDeck: a dialog failed to load: qrc:/OrvexDeck/RenameDialog.qml:7:1: Cannot assign to non-existent property "foo")",
         true},
        {"missing picture of the application", QtWarningMsg,
         "qrc:/OrvexDeck/ProductImage.qml:22:5: QML Image: Cannot open: qrc:/OrvexDeck/assets/images/x.png", true},
        {"picture from the network", QtWarningMsg,
         "qrc:/OrvexDeck/ExploreHeroCard.qml:54:13: QML QQuickImage: Connection refused", false},
        {"picture from a provider", QtWarningMsg,
         "qrc:/OrvexDeck/MobileAgentMessageTile.qml:93:25: QML QQuickImage: Failed to get image from provider: "
         "image://mobile-agent-thumbnail/u1%2F1",
         false},
        {"critical", QtCriticalMsg, "qrc:/OrvexDeck/HubView.qml:40: ReferenceError: hub is not defined", true},
        {"source file", QtWarningMsg, sourceFileUrl("src/ui/motion/OrvexFadePageRoute.qml") + ":3: TypeError: boom",
         true},
        {"test file", QtWarningMsg,
         sourceFileUrl("tests/ui/motion/qml/tst_fade_page_switcher.qml") + ":30: TypeError: boom", false},
        {"test file quoting a product file", QtWarningMsg,
         sourceFileUrl("tests/ui/qml/tst_x.qml") + ":9: Error: see qrc:/OrvexDeck/HubView.qml:4", false},
        {"Qt's own file", QtWarningMsg,
         "qrc:/qt-project.org/imports/QtQuick/Controls/Basic/Button.qml:10: TypeError: boom", false},
        {"module of the tests", QtWarningMsg, "qrc:/OrvexDeckTest/Helper.qml:3: TypeError: boom", false},
        {"debug output", QtDebugMsg, "qrc:/OrvexDeck/HubView.qml:40: ReferenceError: hub is not defined", false},
        {"plain warning", QtWarningMsg, "QNetworkReply: the session closed", false},
    };
    for (const MessageCase &c : cases)
        EXPECT_EQ(product_qml_messages::isProductProblem(c.type, c.message), c.productProblem) << c.name;
}

// gtest_qt_main.cpp's handler, installed in this program as in every GoogleTest program.
TEST(ProductQmlMessages, FailTheRunningTestUnlessExpected)
{
    EXPECT_NONFATAL_FAILURE(qWarning("qrc:/OrvexDeck/HubView.qml:40: ReferenceError: hub is not defined"),
                            "ReferenceError: hub is not defined");

    product_qml_messages::Expected expected(QRegularExpression(QStringLiteral("HubView\\.qml:40: ")));
    qWarning("qrc:/OrvexDeck/HubView.qml:40: ReferenceError: hub is not defined");
    EXPECT_EQ(expected.seen(), 1);
    EXPECT_NONFATAL_FAILURE(qWarning("qrc:/OrvexDeck/HubView.qml:41: ReferenceError: hub is not defined"),
                            "HubView.qml:41");
}
