#pragma once

#include "agent/panel/agent_settings_dialog_opener.h"
#include "agent/settings/agent_api_protocol.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

// The standard context windows with current among them, ascending, each once.
QList<int> agentContextWindowOptions(int current);
// "128K tokens" for whole thousands, else "999 tokens".
QString agentContextWindowLabel(int tokens);
// Pieces between commas and line feeds, trimmed, empty ones dropped, each kept once in
// the order first seen.
QStringList parseAgentModelOptions(const QString &text);
// "例如 " and an example base address of the protocol's service.
QString agentEndpointHint(AgentApiProtocol protocol);

// The texts of a settings form as typed, and the settings the form stands for: address
// and model trimmed, the key as typed, the vector-store ids parsed, no model options,
// full access, with the protocol, tools, window and effort the form holds.
struct AgentSettingsFormText {
    QString endpoint;
    QString model;
    QString key;
    QString vectorStores;

    static AgentSettingsFormText of(const AgentSettings &settings);
    AgentSettings settings(AgentApiProtocol protocol, const QList<AgentProviderTool> &providerTools,
                           int contextWindowTokens, AgentReasoningEffort reasoningEffort) const;
};

// The settings dialog's draft over a copy of the session's settings: every edit stays
// here until "保存" takes draftSettings(); a connection test runs on the draft.
class AgentSettingsDialogController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the settings dialog opener.")
    Q_PROPERTY(QString endpoint READ endpoint WRITE setEndpoint NOTIFY changed)
    Q_PROPERTY(QString model READ model WRITE setModel NOTIFY changed)
    Q_PROPERTY(QString apiKey READ apiKey WRITE setApiKey NOTIFY changed)
    Q_PROPERTY(QString vectorStores READ vectorStores WRITE setVectorStores NOTIFY changed)
    Q_PROPERTY(int protocol READ protocolIndex WRITE setProtocolIndex NOTIFY changed)
    Q_PROPERTY(QVariantList protocolOptions READ protocolOptions CONSTANT)
    Q_PROPERTY(QString protocolDescription READ protocolDescription NOTIFY changed)
    Q_PROPERTY(QString endpointHint READ endpointHint NOTIFY changed)
    Q_PROPERTY(bool reasoningShown READ reasoningShown NOTIFY changed)
    Q_PROPERTY(QVariantList reasoningOptions READ reasoningOptions NOTIFY changed)
    Q_PROPERTY(int reasoningEffort READ reasoningEffortIndex WRITE setReasoningEffortIndex NOTIFY changed)
    Q_PROPERTY(QString reasoningKey READ reasoningKey NOTIFY changed)
    Q_PROPERTY(QVariantList contextWindowOptions READ contextWindowOptions NOTIFY changed)
    Q_PROPERTY(int contextWindowTokens READ contextWindowTokens WRITE setContextWindowTokens NOTIFY changed)
    Q_PROPERTY(bool toolsShown READ toolsShown NOTIFY changed)
    Q_PROPERTY(QVariantList providerTools READ providerToolRows NOTIFY changed)
    Q_PROPERTY(bool vectorStoresShown READ vectorStoresShown NOTIFY changed)
    Q_PROPERTY(bool keyVisible READ keyVisible WRITE setKeyVisible NOTIFY changed)
    Q_PROPERTY(bool testing READ testing NOTIFY changed)
    Q_PROPERTY(QString testMessage READ testMessage NOTIFY changed)
    Q_PROPERTY(bool testSucceeded READ testSucceeded NOTIFY changed)

public:
    AgentSettingsDialogController(const AgentSettings &settings, AgentSettingsTest test, QObject *parent = nullptr);

    QString endpoint() const { return endpoint_; }
    void setEndpoint(const QString &text);
    QString model() const { return model_; }
    // Also refits the stored effort to the new model when it takes one.
    void setModel(const QString &text);
    QString apiKey() const { return key_; }
    void setApiKey(const QString &text);
    QString vectorStores() const { return vectorStores_; }
    void setVectorStores(const QString &text);
    int protocolIndex() const { return int(protocol_); }
    void setProtocolIndex(int index);
    QVariantList protocolOptions() const;
    QString protocolDescription() const;
    QString endpointHint() const;
    bool reasoningShown() const;
    QVariantList reasoningOptions() const;
    int reasoningEffortIndex() const;
    void setReasoningEffortIndex(int index);
    QString reasoningKey() const;
    QVariantList contextWindowOptions() const;
    int contextWindowTokens() const { return contextWindowTokens_; }
    void setContextWindowTokens(int tokens);
    bool toolsShown() const { return protocol_ == AgentApiProtocol::openAiResponses; }
    QVariantList providerToolRows() const;
    bool vectorStoresShown() const;
    bool keyVisible() const { return keyVisible_; }
    void setKeyVisible(bool visible);
    bool testing() const { return testing_; }
    QString testMessage() const { return testMessage_.value_or(QString()); }
    bool testSucceeded() const { return testSucceeded_; }

    Q_INVOKABLE void setProviderTool(int tool, bool checked);
    Q_INVOKABLE void requestTest();
    QCoro::Task<> testConnection();
    AgentSettings draftSettings() const;

Q_SIGNALS:
    void changed();

private:
    void clearTestMessage();

    AgentSettingsTest test_;
    QString endpoint_;
    QString model_;
    QString key_;
    QString vectorStores_;
    AgentApiProtocol protocol_;
    int contextWindowTokens_;
    AgentReasoningEffort reasoningEffort_;
    QList<AgentProviderTool> providerTools_;
    bool keyVisible_ = false;
    bool testing_ = false;
    std::optional<QString> testMessage_;
    bool testSucceeded_ = false;
};
