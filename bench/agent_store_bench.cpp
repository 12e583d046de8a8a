// Saving into a 50 MB agent conversation file (four sessions' keys, long histories
// with Base64 images): the UI thread's longest stall while a session loads its key and
// saves it back, as a ratio to a 16.7 ms frame (time the thread only waited for a CPU
// held by other programs left out, and reported); and the time of that load and save
// as a ratio to nlohmann's ordered JSON reading, parsing and dumping the same file
// alone, in the same run. Prints both ratios on its last line.
#include "bench_median.h"
#include "agent/stores/agent_conversation_store.h"
#include "common/atomic_json_file.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

constexpr double kFrameMs = 1000.0 / 60.0;
constexpr int kRounds = 5;

AgentAttachment imageOf(int index, int bytes)
{
    AgentAttachment image;
    image.id = QStringLiteral("img-%1").arg(index);
    image.name = QStringLiteral("photo-%1.png").arg(index);
    image.mimeType = QStringLiteral("image/png");
    image.size = bytes;
    image.kind = AgentAttachmentKind::image;
    QByteArray data(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        data[i] = char((i * 131 + index * 7) & 0xFF);
    image.base64Data = data.toBase64();
    return image;
}

// One session's conversations: turns of prompt, reasoning, tool step and answer;
// every tenth prompt carries an image.
AgentConversationSnapshot sessionSnapshot(int conversations, int turns, int imageBytes)
{
    AgentConversationSnapshot snapshot;
    const QString text(700, QChar(0x6587)); // 文
    qint64 clock = 1714979289123456;
    for (int c = 0; c < conversations; ++c) {
        AgentStoredConversation conversation;
        conversation.id = QStringLiteral("conversation-%1").arg(clock);
        conversation.title = QStringLiteral("调试串口 %1").arg(c);
        conversation.createdAt = AgentDateTime::fromMicrosecondsSinceEpoch(clock);
        for (int t = 0; t < turns; ++t) {
            const auto entry = [&](AgentMessageRole role, const QString &content) {
                AgentChatMessage message;
                message.id = QStringLiteral("%1-%2").arg(++clock).arg(conversation.messages.size());
                message.role = role;
                message.content = content;
                message.createdAt = AgentDateTime::fromMicrosecondsSinceEpoch(clock);
                conversation.messages.append(message);
                return message;
            };
            AgentChatMessage prompt = entry(AgentMessageRole::user, QStringLiteral("问题 %1：").arg(t) + text.left(80));
            AgentModelMessage user;
            user.role = QStringLiteral("user");
            user.content = prompt.content;
            if (t % 10 == 0) {
                prompt.attachments = {imageOf(t, imageBytes)};
                conversation.messages.last().attachments = prompt.attachments;
                user.attachments = prompt.attachments;
            }
            entry(AgentMessageRole::reasoning, text);
            AgentChatMessage tool = entry(AgentMessageRole::tool, text.left(300));
            conversation.messages.last().toolName = QStringLiteral("Bash");
            conversation.messages.last().toolStatus = AgentToolStatus::completed;
            conversation.messages.last().toolArguments = Json{{"command", "ls -la /home/orvex"}};
            entry(AgentMessageRole::assistant, text);
            AgentModelMessage call;
            call.role = QStringLiteral("assistant");
            call.toolCalls = {AgentToolCall{QStringLiteral("call-%1").arg(t), QStringLiteral("Bash"), Json{{"command", "ls"}}}};
            AgentModelMessage output;
            output.role = QStringLiteral("tool");
            output.content = tool.content;
            output.toolCallId = call.toolCalls.front().id;
            AgentModelMessage answer;
            answer.role = QStringLiteral("assistant");
            answer.content = text;
            conversation.history.append({user, call, output, answer});
        }
        conversation.updatedAt = AgentDateTime::fromMicrosecondsSinceEpoch(clock);
        snapshot.conversations.append(conversation);
    }
    snapshot.activeConversationId = snapshot.conversations.front().id;
    snapshot.messages = snapshot.conversations.front().messages;
    snapshot.history = snapshot.conversations.front().history;
    return snapshot;
}

// Nanoseconds this thread has spent runnable but waiting for a CPU (the scheduler's
// run delay), or 0 where the kernel does not tell.
qint64 runDelayNs()
{
    QFile stats(QStringLiteral("/proc/thread-self/schedstat"));
    if (!stats.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = stats.readAll().split(' ');
    return fields.size() >= 2 ? fields[1].trimmed().toLongLong() : 0;
}

// The UI thread's longest gap between two ticks of a 1 ms timer: as measured, and
// without the time it only waited for a CPU that other programs held (on a busy
// machine that alone can reach 100 ms; it is not time the thread was kept busy or
// blocked by the work measured).
class StallProbe {
public:
    StallProbe()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            const qint64 delay = runDelayNs();
            longestNs_ = std::max(longestNs_, now - last_);
            longestOwnNs_ = std::max(longestOwnNs_, (now - last_) - (delay - lastDelay_));
            last_ = now;
            lastDelay_ = delay;
        });
    }
    void start()
    {
        clock_.start();
        last_ = 0;
        lastDelay_ = runDelayNs();
        timer_.start();
    }
    void stop() { timer_.stop(); }
    double longestStallMs() const { return std::max(0.0, double(longestNs_) / 1e6 - 1.0); }
    double longestOwnStallMs() const { return std::max(0.0, double(longestOwnNs_) / 1e6 - 1.0); }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 lastDelay_ = 0;
    qint64 longestNs_ = 0;
    qint64 longestOwnNs_ = 0;
};

template<typename T>
T runOnLoop(QCoro::Task<T> task)
{
    QEventLoop loop;
    std::optional<T> result;
    auto drive = [&]() -> QCoro::Task<> {
        result.emplace(co_await task);
        loop.quit();
    };
    auto driving = drive();
    if (!result)
        loop.exec();
    return std::move(*result);
}

void runOnLoop(QCoro::Task<> task)
{
    auto wrapped = [&]() -> QCoro::Task<bool> {
        co_await task;
        co_return true;
    };
    runOnLoop(wrapped());
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A memory-backed folder when there is one, so the disk's flush time does not
    // drown what is measured.
    const bool shm = QFileInfo(QStringLiteral("/dev/shm")).isWritable();
    QTemporaryDir folder(shm ? QStringLiteral("/dev/shm/orvexdeck-agent-bench-XXXXXX") : QString());
    const QString path = folder.filePath(QStringLiteral("orvexdeck-agent-conversations.json"));
    const QString key = QStringLiteral("robot-192.168.1.20");
    {
        Json file = Json::object();
        file[key.toStdString()] = sessionSnapshot(3, 120, 300 * 1024).toJson();
        for (int other = 0; other < 3; ++other)
            file["board-session-" + std::to_string(other)] = sessionSnapshot(2, 60, 150 * 1024).toJson();
        AtomicJsonFile::save(path, file, {AtomicJsonFile::Permissions::OwnerOnly});
    }
    std::printf("conversation file: %.1f MB in %s\n", QFileInfo(path).size() / 1e6, shm ? "/dev/shm" : "the temporary folder");

    // The same probe with nothing else running, for the machine's own scheduling noise.
    double idleStall = 0;
    {
        StallProbe probe;
        probe.start();
        QEventLoop idle;
        QTimer::singleShot(3000, &idle, &QEventLoop::quit);
        idle.exec();
        probe.stop();
        idleStall = probe.longestStallMs();
    }
    std::printf("longest UI-thread stall with nothing running (this machine's own noise): %.2f ms\n", idleStall);

    std::vector<double> ratios;
    double longestStall = 0;
    double longestOwnStall = 0;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        {
            const QByteArray text = readAll(path);
            const Json parsed = Json::parse(text.constBegin(), text.constEnd());
            const std::string dumped = parsed.dump();
            if (dumped.empty())
                return 1;
        }
        const double baselineMs = timer.nsecsElapsed() / 1e6;

        StallProbe probe;
        probe.start();
        timer.restart();
        {
            // A new store: the file is decoded whole once, as when a session opens.
            FileAgentConversationStore store(path);
            std::optional<AgentConversationSnapshot> snapshot = runOnLoop(store.load(key));
            if (!snapshot)
                return 1;
            AgentChatMessage added = snapshot->messages.last();
            added.id = QStringLiteral("added-%1").arg(round);
            snapshot->messages.append(added);
            snapshot->conversations.first().messages = snapshot->messages;
            runOnLoop(store.save(key, *snapshot));
        }
        const double oursMs = timer.nsecsElapsed() / 1e6;
        probe.stop();
        longestStall = std::max(longestStall, probe.longestStallMs());
        longestOwnStall = std::max(longestOwnStall, probe.longestOwnStallMs());
        ratios.push_back(oursMs / baselineMs);
        std::printf("round %d: load+save %.0f ms, parse+dump %.0f ms, longest UI-thread stall %.2f ms (%.2f ms without "
                    "waiting for a CPU)\n",
                    round, oursMs, baselineMs, probe.longestStallMs(), probe.longestOwnStallMs());
    }
    std::printf("longest UI-thread stall as measured: %.2f ms\n", longestStall);
    std::printf("agent conversation file of 50 MB: longest UI-thread stall (without waiting for a CPU) / 16.7 ms frame "
                "%.2f (bar 1.0); load+save / nlohmann parse+dump, median of %d: %.2f (bar 1.5)\n",
                longestOwnStall / kFrameMs, kRounds, median(ratios));
    return 0;
}
