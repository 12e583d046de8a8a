#pragma once

#include "agent_bench_model.h"
#include "bench_ui_frame_times.h"

#include "agent/session/agent_chat_session.h"
#include "agent/stores/agent_conversation_snapshot.h"
#include "agent/stores/agent_conversation_store.h"
#include "fixtures/model_server/fake_model_server.h"

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QTest>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>
#include <vector>

// What the benchmarks of a panel over a streaming reply share: the stored conversation
// the panel opens on, the reply cut into deltas, the probe that times each session
// notification on the UI thread until the frame that shows it, the panel's window and
// the measured reply.
namespace agent_stream_frames {

// Turns of a prompt and a Markdown reply with a short fenced block, every third reply
// naming "the odometry topic" (what the desktop find bar looks for).
inline QList<AgentChatMessage> storedConversation(int messages)
{
    QList<AgentChatMessage> stored;
    const qint64 start = 1'700'000'000LL * 1'000'000;
    for (int turn = 0; turn < messages / 2; ++turn) {
        AgentChatMessage prompt;
        prompt.id = QStringLiteral("u%1").arg(turn);
        prompt.role = AgentMessageRole::user;
        prompt.content = QStringLiteral("第 %1 步：检查 node_%1 的发布频率").arg(turn);
        prompt.createdAt = AgentDateTime::fromMicrosecondsSinceEpoch(start + turn * 60'000'000LL);
        AgentChatMessage reply;
        reply.id = QStringLiteral("a%1").arg(turn);
        reply.role = AgentMessageRole::assistant;
        reply.content = QStringLiteral("node_%1 publishes at **10 Hz**%2. The launch file sets it:\n\n```python\n"
                                       "rate = node.create_rate(10)  # step %1\n```\n\nSee "
                                       "[the docs](https://docs.ros.org/) for the QoS settings.")
                            .arg(turn)
                            .arg(turn % 3 == 0 ? QStringLiteral(" on the odometry topic") : QString());
        reply.createdAt = AgentDateTime::fromMicrosecondsSinceEpoch(start + turn * 60'000'000LL + 5'000'000);
        stored << prompt << reply;
    }
    return stored;
}

// A conversation file of its own holding storedConversation(messages) under key.
inline std::shared_ptr<FileAgentConversationStore> conversationFile(const QString &path, const QString &key,
                                                                    int messages)
{
    auto store = std::make_shared<FileAgentConversationStore>(path);
    AgentConversationSnapshot stored;
    stored.messages = storedConversation(messages);
    QCoro::waitFor(store->save(key, stored));
    return store;
}

// The text in deltas of about deltaBytes (cut on character boundaries), gap apart.
inline FakeModelServer::Response streamedReply(const std::string &text, std::size_t deltaBytes,
                                               std::chrono::milliseconds gap)
{
    using Json = nlohmann::ordered_json;
    QList<FakeModelServer::Piece> pieces;
    for (std::size_t at = 0; at < text.size();) {
        // A UTF-8 continuation byte never starts a delta.
        std::size_t end = std::min(text.size(), at + deltaBytes);
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
        pieces.append(FakeModelServer::event(agent_bench_model::chunk({{"content", text.substr(at, end - at)}}), gap));
        at = end;
    }
    pieces.append(FakeModelServer::event(agent_bench_model::chunk(Json::object(), "stop")));
    pieces.append(FakeModelServer::done());
    return FakeModelServer::eventStream(pieces);
}

// For each notification of the session while measuring, the UI thread's own time (its
// CPU time) and the wall time until the end of the next frame; notifications that come
// before that frame join it. Made before the panel, so it runs ahead of the panel's own
// handlers; the frame ends on the render thread (or this one, with the basic loop), so
// the UI thread's clock is read from there.
class NotificationFrameProbe {
public:
    explicit NotificationFrameProbe(AgentChatSession &session)
    {
        pthread_getcpuclockid(pthread_self(), &uiClock_);
        QObject::connect(&session, &AgentChatSession::changed, [this] {
            std::lock_guard guard(lock_);
            if (!measuring_ || !window_)
                return;
            ++notifications;
            if (pending_)
                return;
            pending_ = true;
            cpuStart_ = bench_ui_frame_times::cpuMs(uiClock_);
            wallClock_.start();
            window_->update();
        });
    }

    void watch(QQuickWindow *window)
    {
        window_ = window;
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] {
            std::lock_guard guard(lock_);
            if (!pending_)
                return;
            pending_ = false;
            uiThread.push_back(bench_ui_frame_times::cpuMs(uiClock_) - cpuStart_);
            wall.push_back(wallClock_.nsecsElapsed() / 1e6);
        }, Qt::DirectConnection);
    }

    void setMeasuring(bool on)
    {
        std::lock_guard guard(lock_);
        measuring_ = on;
    }

    std::vector<double> uiThread;
    std::vector<double> wall;
    int notifications = 0;

private:
    clockid_t uiClock_{};
    std::mutex lock_;
    bool measuring_ = false;
    bool pending_ = false;
    double cpuStart_ = 0;
    QElapsedTimer wallClock_;
    QQuickWindow *window_ = nullptr;
};

// One panel of a QML type alone in a window of a given size, over the session once it has
// connected, its frames watched by the probe. On the way error() says where it stopped.
class PanelWindow {
public:
    PanelWindow(const char *type, QSize size, AgentChatSession &session, NotificationFrameProbe &probe)
    {
        engine_.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine_);
        component.setData(QStringLiteral("import QtQuick\nimport OrvexDeck\nWindow { width: %1; height: %2; visible: true\n"
                                         "  property alias panel: panel\n"
                                         "  %3 { id: panel; anchors.fill: parent } }")
                              .arg(size.width())
                              .arg(size.height())
                              .arg(QLatin1String(type))
                              .toUtf8(),
                          QUrl(QStringLiteral("qrc:/bench.qml")));
        window_.reset(qobject_cast<QQuickWindow *>(component.create()));
        if (!window_) {
            error_ = QStringLiteral("window failed: ") + component.errorString();
            return;
        }
        probe.watch(window_.get());
        if (!QTest::qWaitForWindowExposed(window_.get())) {
            error_ = QStringLiteral("the window was never shown");
            return;
        }
        panel_ = window_->property("panel").value<QQuickItem *>();
        panel_->setProperty("session", QVariant::fromValue<QObject *>(&session));
        if (!QTest::qWaitFor([&] { return session.connectionStage() == AgentConnectionStage::connected; }, 90000))
            error_ = session.connectionError().value_or(QStringLiteral("the session never connected"));
    }

    bool ready() const { return panel_ && error_.isEmpty(); }
    const QString &error() const { return error_; }
    template<typename Controller>
    Controller *controller() const
    {
        return panel_->property("controller").value<Controller *>();
    }
    void close() { window_.reset(); }

private:
    QQmlEngine engine_;
    std::unique_ptr<QQuickWindow> window_;
    QQuickItem *panel_ = nullptr;
    QString error_;
};

// Sends the benchmark's prompt with the probe measuring until the streamed reply has
// settled; the reply's size in bytes.
inline qsizetype measureReply(AgentChatSession &session, NotificationFrameProbe &probe)
{
    probe.setMeasuring(true);
    QCoro::waitFor(session.send(QStringLiteral("把里程计话题拆到单独的节点")));
    QTest::qWait(200);
    probe.setMeasuring(false);
    return session.messages().isEmpty() ? 0 : session.messages().last().content.toUtf8().size();
}

} // namespace agent_stream_frames
