#pragma once

#include "agent/panel/agent_settings_dialog_controller.h"
#include "agent/settings/agent_settings.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The phone's model settings sheet over a copy of the session's settings: every edit
// stays here until "保存" closes the sheet with draft(); the connection test runs on the
// draft without saving it. A test's result is cleared by any later edit but a new
// context window; an edit made while the test runs does not suppress its result.
class MobileAgentSettingsSheetController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the phone agent section when it opens its settings.")
    Q_PROPERTY(QString endpoint READ endpoint WRITE setEndpoint NOTIFY changed)
    Q_PROPERTY(QString model READ model WRITE setModel NOTIFY changed)
    Q_PROPERTY(QString apiKey READ apiKey WRITE setApiKey NOTIFY changed)
    Q_PROPERTY(QString vectorStores READ vectorStores WRITE setVectorStores NOTIFY changed)
    Q_PROPERTY(bool showKey READ showKey WRITE setShowKey NOTIFY changed)
    Q_PROPERTY(QString endpointHint READ endpointHint NOTIFY changed)
    Q_PROPERTY(QString protocolLabel READ protocolLabel NOTIFY changed)
    Q_PROPERTY(QString protocolDescription READ protocolDescription NOTIFY changed)
    Q_PROPERTY(bool effortShown READ effortShown NOTIFY changed)
    Q_PROPERTY(QString effortLabel READ effortLabel NOTIFY changed)
    Q_PROPERTY(QString contextLabel READ contextLabel NOTIFY changed)
    Q_PROPERTY(bool toolsShown READ toolsShown NOTIFY changed)
    // [{ tool, key, label, description, on }] for the four provider tools in order.
    Q_PROPERTY(QVariantList providerTools READ providerTools NOTIFY changed)
    Q_PROPERTY(bool vectorStoresShown READ vectorStoresShown NOTIFY changed)
    Q_PROPERTY(bool testing READ testing NOTIFY changed)
    Q_PROPERTY(QString testMessage READ testMessage NOTIFY changed)
    Q_PROPERTY(bool testSucceeded READ testSucceeded NOTIFY changed)

public:
    using Test = std::function<QCoro::Task<std::optional<QString>>(AgentSettings)>;
    // A chooser: title, labels and the index marked as the current one (-1: none).
    using Choose = std::function<QCoro::Task<std::optional<int>>(QString, QStringList, int)>;

    static inline const QList<int> kContextWindows{32000, 64000, 128000, 256000, 512000};

    MobileAgentSettingsSheetController(const AgentSettings &settings, Test test, QObject *parent = nullptr);

    QString endpoint() const { return text_.endpoint; }
    void setEndpoint(const QString &text) { editText(&AgentSettingsFormText::endpoint, text); }
    QString model() const { return text_.model; }
    // Also moves the chosen effort to what the typed model runs with, when it runs with one.
    void setModel(const QString &text);
    QString apiKey() const { return text_.key; }
    void setApiKey(const QString &text) { editText(&AgentSettingsFormText::key, text); }
    QString vectorStores() const { return text_.vectorStores; }
    void setVectorStores(const QString &text) { editText(&AgentSettingsFormText::vectorStores, text); }
    bool showKey() const { return showKey_; }
    void setShowKey(bool show);
    QString endpointHint() const;
    QString protocolLabel() const;
    QString protocolDescription() const;
    AgentApiProtocol protocol() const { return protocol_; }
    void setProtocol(AgentApiProtocol protocol);
    bool effortShown() const;
    QString effortLabel() const;
    AgentReasoningEffort reasoningEffort() const { return effort_; }
    void setReasoningEffort(AgentReasoningEffort effort);
    int contextTokens() const { return contextTokens_; }
    void setContextTokens(int tokens);
    QString contextLabel() const;
    bool toolsShown() const { return protocol_ == AgentApiProtocol::openAiResponses; }
    QVariantList providerTools() const;
    bool vectorStoresShown() const;
    bool testing() const { return testing_; }
    QString testMessage() const { return testMessage_.value_or(QString()); }
    bool testSucceeded() const { return testSucceeded_; }

    Q_INVOKABLE void setProviderTool(int tool, bool on);
    Q_INVOKABLE void test() { runTest(); }
    Q_INVOKABLE void chooseProtocol();
    Q_INVOKABLE void chooseReasoning();
    Q_INVOKABLE void chooseContextWindow();
    QCoro::Task<> runTest();
    QCoro::Task<> chooseProtocolNow();
    QCoro::Task<> chooseReasoningNow();
    QCoro::Task<> chooseContextWindowNow();

    // The settings the sheet stands for.
    AgentSettings draft() const;

    // How the sheet's rows choose; set by whoever opens the sheet.
    Choose choose;

Q_SIGNALS:
    void changed();

private:
    void clearTestMessage();
    // Takes an edit of one of the texts; any edit clears the test's result.
    void editText(QString AgentSettingsFormText::*field, const QString &text);

    Test test_;
    AgentSettingsFormText text_;
    AgentApiProtocol protocol_;
    AgentReasoningEffort effort_;
    int contextTokens_;
    QList<AgentProviderTool> providerTools_;
    bool showKey_ = false;
    bool testing_ = false;
    std::optional<QString> testMessage_;
    bool testSucceeded_ = false;
};
