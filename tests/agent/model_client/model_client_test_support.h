#pragma once

#include "agent/model_client/agent_model_exception.h"
#include "agent/model_client/open_ai_compatible_agent_model_client.h"
#include "fixtures/model_server/fake_model_server.h"
#include "network/orvex_http_client.h"
#include "support/await_task.h"

#include <QFile>
#include <QTimer>
#include <QStringList>
#include <gtest/gtest.h>

#include <tuple>

// What one model call did: its turn or the text form of its failure, and every piece
// the callbacks saw, in order.
struct ModelCallRecord {
    std::optional<AgentModelTurn> turn;
    QString failure;
    QStringList content;
    QStringList reasoning;
    QList<std::tuple<qint64, QString, QString>> previews;
};

class ModelClientTest : public ::testing::Test {
protected:
    using Json = nlohmann::ordered_json;
    using ms = std::chrono::milliseconds;

    AgentSettings settingsFor(AgentApiProtocol protocol, const QString &path = QStringLiteral("/v1")) const
    {
        AgentSettings settings;
        settings.endpoint = server.baseUrl().toString() + path;
        settings.model = QStringLiteral(" test-model ");
        settings.apiKey = QStringLiteral(" sk-test ");
        settings.protocol = protocol;
        return settings;
    }

    static AgentModelMessage message(const QString &role, const QString &content)
    {
        AgentModelMessage m;
        m.role = role;
        m.content = content;
        return m;
    }

    // Streams when streamed is true (onContent given), with every callback recording.
    ModelCallRecord run(const AgentSettings &settings, bool streamed, QList<AgentModelMessage> messages = {},
                        QList<AgentToolDefinition> tools = {}, std::shared_ptr<CancelSignal> cancel = nullptr,
                        ms timeout = ms(20000))
    {
        if (messages.isEmpty())
            messages = {message(QStringLiteral("user"), QStringLiteral("hello"))};
        ModelCallRecord record;
        AgentModelCallOptions options;
        options.cancelSignal = std::move(cancel);
        options.timeout = timeout;
        options.onReasoning = [&record](const QString &piece) { record.reasoning.append(piece); };
        options.onToolCallPreview = [&record](qint64 index, const QString &name, const QString &arguments) {
            record.previews.append({index, name, arguments});
        };
        if (streamed)
            options.onContent = [&record](const QString &piece) { record.content.append(piece); };
        try {
            record.turn = awaitTask(client->complete(messages, settings, tools, options));
        } catch (const OrvexException &failure) {
            record.failure = failure.toString();
        }
        return record;
    }

    // A piece that ends a stream part-way, and the failure's text form it must give.
    struct PartWayFailure {
        const char *name;
        FakeModelServer::Piece piece;
        const char *failure;
    };
    // Streams before, then each case's piece, then after: every call fails with the
    // case's text, and only the text of before reached the content callback.
    void expectFailuresPartWay(const QString &path, const AgentSettings &settings, const QList<FakeModelServer::Piece> &before,
                               const QList<PartWayFailure> &cases, const QList<FakeModelServer::Piece> &after,
                               const QStringList &streamedBefore)
    {
        for (const PartWayFailure &c : cases) {
            server.script(path, {FakeModelServer::eventStream(before + QList<FakeModelServer::Piece>{c.piece} + after)});
            const ModelCallRecord record = run(settings, true);
            EXPECT_FALSE(record.turn) << c.name;
            EXPECT_EQ(record.failure.toStdString(), c.failure) << c.name;
            EXPECT_EQ(record.content.join(u'|').toStdString(), streamedBefore.join(u'|').toStdString()) << c.name;
        }
    }

    // One event of a streamed turn and the text it hands to the content callback.
    struct TurnEvent {
        FakeModelServer::Piece piece;
        QString text;
    };
    static constexpr const char *kCutBeforeClose =
        "AgentModelStreamException(模型数据流中断（Connection closed before the answer ended）。)";
    // The body cut after each event in turn, chunked and close-delimited: every cut
    // before event `closing` (the protocol's closing event) has taken effect fails the
    // call as a broken stream, with exactly the text of the events before the cut
    // streamed; every later cut gives the turn, which is returned (the whole stream's).
    std::optional<AgentModelTurn> expectCutsBeforeCloseFail(const QString &path, const AgentSettings &settings,
                                                            const QList<TurnEvent> &events, qsizetype closing)
    {
        std::optional<AgentModelTurn> whole;
        for (const bool closeDelimited : {false, true}) {
            for (qsizetype cut = 0; cut <= events.size(); ++cut) {
                QList<FakeModelServer::Piece> pieces;
                QString streamed;
                for (qsizetype i = 0; i < cut; ++i) {
                    pieces.append(events[i].piece);
                    streamed += events[i].text;
                }
                FakeModelServer::Response response = FakeModelServer::eventStream(pieces);
                response.closeDelimited = closeDelimited;
                server.script(path, {response});
                const ModelCallRecord record = run(settings, true);
                const std::string where = (closeDelimited ? "close-delimited" : "chunked") + std::string(", cut after ")
                                        + std::to_string(cut) + " of " + std::to_string(events.size()) + " events";
                if (cut <= closing) {
                    EXPECT_FALSE(record.turn) << where;
                    EXPECT_EQ(record.failure.toStdString(), kCutBeforeClose) << where;
                } else {
                    EXPECT_TRUE(record.turn) << where << ": " << record.failure.toStdString();
                    if (cut == events.size())
                        whole = record.turn;
                }
                EXPECT_EQ(record.content.join(QString()).toStdString(), streamed.toStdString()) << where;
            }
        }
        return whole;
    }

    static QByteArray golden(const QString &name)
    {
        QFile file(QStringLiteral(ORVEX_MODEL_CLIENT_GOLDEN_DIR "/") + name);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll().trimmed();
    }
    static QByteArray pretty(const Json &value) { return QByteArray::fromStdString(value.dump(2)); }

    FakeModelServer server;
    ms idleTimeout{400};
    std::unique_ptr<OpenAiCompatibleAgentModelClient> client =
        std::make_unique<OpenAiCompatibleAgentModelClient>(createOrvexHttpClient(), idleTimeout);
};
