#pragma once

#include "agent_bench_model.h"
#include "bench_ui_frame_times.h"

#include "agent/session/agent_chat_session.h"
#include "fixtures/model_server/fake_model_server.h"

#include <QElapsedTimer>
#include <QQuickWindow>

#include <chrono>
#include <mutex>
#include <pthread.h>
#include <string>
#include <vector>

// What the benchmarks of a panel over a streaming reply share: the stored conversation
// the panel opens on, the reply cut into deltas, and the probe that times each session
// notification on the UI thread until the frame that shows it.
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

} // namespace agent_stream_frames
