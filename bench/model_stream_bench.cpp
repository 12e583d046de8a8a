// A 10,000-event Chat Completions stream. The ratio (last line) is the event-stream
// framing the model client runs on every byte (line split at LF/CRLF/CR, strict UTF-8,
// fields gathered into events, the end marker) against a bare line split of the same bytes, in
// memory, in the same run. Also printed: the whole client over loopback (JSON decoding
// and turn assembly included) against a bare network read and line split of the same
// stream, the resident memory the client's read added, and how long a cancel takes to
// end a stalled stream.
#include "agent/model_client/agent_model_exception.h"
#include "agent/model_client/agent_sse_event_builder.h"
#include "agent/model_client/agent_sse_line_splitter.h"
#include "agent/model_client/open_ai_compatible_agent_model_client.h"
#include "bench_median.h"
#include "fixtures/model_server/fake_model_server.h"
#include "network/orvex_http_client.h"
#include "resident_memory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTextStream>
#include <QTimer>

#include <cstring>

namespace {

using Json = nlohmann::ordered_json;
using Server = FakeModelServer;

// The stream holds kEvents content events plus one end marker, which gives the line checks their
// expected counts; kRuns and kFramingPasses set how often it is read.
constexpr int kEvents = 10000;
constexpr int kRuns = 7;
constexpr int kFramingPasses = 20;

// Builds the one stream that both sides read. Each event is a data line and a blank line, so it
// holds 2 * (10000 + 1) = 20002 line feeds. Every event carries non-empty content, which lets
// timeClient expect one content callback per event.
QByteArray transcript()
{
    QByteArray bytes;
    for (int i = 0; i < kEvents; ++i) {
        const Json chunk{{"id", "chatcmpl-bench"}, {"object", "chat.completion.chunk"}, {"created", 1700000000},
                         {"model", "bench-model"},
                         {"choices", Json::array({Json{{"index", 0}, {"delta", {{"content", "token" + std::to_string(i % 10) + " "}}}, {"finish_reason", nullptr}}})}};
        bytes += "data: " + QByteArray::fromStdString(chunk.dump()) + "\n\n";
    }
    bytes += "data: [DONE]\n\n";
    return bytes;
}

AgentSettings settingsFor(const Server &server)
{
    AgentSettings settings;
    // The endpoint stops at /v1, while the server is scripted at /v1/chat/completions: the client
    // adds the rest of the path.
    settings.endpoint = server.baseUrl().toString() + "/v1";
    settings.model = "bench-model";
    settings.protocol = AgentApiProtocol::openAiChat;
    return settings;
}

// Runs the task to its end on this thread's event loop.
template<typename T>
void finish(QCoro::Task<T> task, bool &done)
{
    // The lambda captures nothing and takes the task and the flag as parameters, so the coroutine
    // frame holds what it needs after the temporary lambda is gone. The flag refers to the
    // caller's variable, which outlives the coroutine because finish returns only once it is set.
    // Exceptions are swallowed so that a failed call still ends the loop below; callers have to
    // detect failure by their own counts.
    [](QCoro::Task<T> running, bool &flag) -> QCoro::Task<> {
        try {
            co_await std::move(running);
        } catch (...) {
        }
        flag = true;
    }(std::move(task), done);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Times one complete call through the client. peakGrowth is only ever raised, while the baseline
// is taken anew on each call, so a variable passed to several calls ends up with the largest
// growth of any one read.
qint64 timeClient(OpenAiCompatibleAgentModelClient &client, const AgentSettings &settings, qint64 &peakGrowth)
{
    AgentModelCallOptions options;
    int pieces = 0;
    const qint64 before = residentBytes();
    options.onContent = [&](const QString &) {
        // Memory is sampled on every 1000th piece, ten times in a full read, because the sampling
        // falls inside the timed span.
        if (++pieces % 1000 == 0)
            peakGrowth = std::max(peakGrowth, residentBytes() - before);
    };
    QElapsedTimer timer;
    timer.start();
    bool done = false;
    finish(client.complete({AgentModelMessage{"user", "go", {}, {}, {}, {}, {}}}, settings, {}, options), done);
    const qint64 elapsed = timer.nsecsElapsed();
    // finish hides exceptions, so this count is what keeps a failed or shortened read from passing
    // as a fast one.
    if (pieces != kEvents)
        qFatal("the client saw %d of %d events", pieces, kEvents);
    return elapsed;
}

// The network reference: the same bytes posted for and received through Qt, with nothing done to
// them but finding line feeds.
qint64 timeBare(QNetworkAccessManager &bare, const QUrl &url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QElapsedTimer timer;
    timer.start();
    QNetworkReply *reply = bare.post(request, QByteArray("{\"stream\":true}"));
    qsizetype lines = 0;
    QByteArray partial;
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        const QByteArray chunk = reply->readAll();
        const char *data = chunk.constData();
        const char *end = data + chunk.size();
        while (const char *newline = static_cast<const char *>(std::memchr(data, '\n', std::size_t(end - data)))) {
            ++lines;
            data = newline + 1;
        }
        // The unfinished tail is copied and not joined to the next chunk. The count stays right,
        // since a line cut by a chunk boundary is counted when its line feed arrives.
        partial = QByteArray(data, end - data);
    });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const qint64 elapsed = timer.nsecsElapsed();
    reply->deleteLater();
    if (lines != 2 * (kEvents + 1))
        qFatal("the bare read saw %lld lines", qlonglong(lines));
    return elapsed;
}

// The in-memory reference. lines is added to, not reset, so the caller can check the total over
// all its passes.
qint64 bareSplit(const QByteArray &bytes, qsizetype &lines)
{
    QElapsedTimer timer;
    timer.start();
    const char *data = bytes.constData();
    const char *end = data + bytes.size();
    while (const char *newline = static_cast<const char *>(std::memchr(data, '\n', std::size_t(end - data)))) {
        ++lines;
        data = newline + 1;
    }
    return timer.nsecsElapsed();
}

// Each pass starts with a fresh splitter and builder, so no state carries over. The line callback
// returns true to go on and false once the end marker is seen.
qint64 framing(const QByteArray &bytes, qsizetype &payloadBytes)
{
    QElapsedTimer timer;
    timer.start();
    AgentSseLineSplitter splitter;
    AgentSseEventBuilder events;
    const auto onLine = [&](QByteArrayView line) {
        const std::optional<AgentSseEvent> event = events.read(line);
        if (!event || event->isBlank())
            return true;
        // Added before the end-marker test, so the marker's own data is part of the sum.
        payloadBytes += event->data.size();
        return !event->isEndMarker();
    };
    events.beginChunk(bytes);
    const auto fed = splitter.feed(bytes, onLine);
    events.endChunk();
    // finish runs only if feed found valid UTF-8, and passes any last line to the same callback.
    if (fed == AgentSseLineSplitter::Fed::notUtf8 || !splitter.finish(onLine))
        qFatal("the stream is not UTF-8");
    return timer.nsecsElapsed();
}

// The scripted reply sends one content event and then stalls, leaving the cancel to end the call.
double cancelLatencyMs(OpenAiCompatibleAgentModelClient &client, Server &server, const AgentSettings &settings)
{
    Server::Response stalled = Server::eventStream({Server::raw("data: {\"choices\":[{\"delta\":{\"content\":\"x\"}}]}\n\n")});
    stalled.stall = true;
    server.script("/v1/chat/completions", {stalled});
    auto cancel = std::make_shared<CancelSignal>();
    QElapsedTimer sinceCancel;
    AgentModelCallOptions options;
    options.cancelSignal = cancel;
    options.onContent = [&](const QString &) {
        // The cancel fires 20 ms after the content callback, from the event loop and not from
        // inside the client's callback. The clock starts right before fire(), so those 20 ms are
        // not in the result.
        QTimer::singleShot(20, cancel.get(), [&] {
            sinceCancel.start();
            cancel->fire();
        });
    };
    bool done = false;
    finish(client.complete({AgentModelMessage{"user", "go", {}, {}, {}, {}, {}}}, settings, {}, options), done);
    return sinceCancel.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    Server server;
    const QByteArray bytes = transcript();
    server.script("/v1/chat/completions", {Server::eventStream({Server::raw(bytes)})});
    const AgentSettings settings = settingsFor(server);
    OpenAiCompatibleAgentModelClient client(createOrvexHttpClient());
    QNetworkAccessManager bare;
    // Keeps proxy settings of the machine out of the loopback reference.
    bare.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    const QUrl url = server.baseUrl().toString() + "/v1/chat/completions";

    qint64 growth = 0;
    // One untimed round of each warms up connections and allocations. Its memory growth still
    // counts towards the reported peak.
    timeClient(client, settings, growth);
    timeBare(bare, url);
    std::vector<double> endToEnd;
    for (int run = 0; run < kRuns; ++run) {
        const qint64 bareNs = timeBare(bare, url);
        const qint64 clientNs = timeClient(client, settings, growth);
        // Both read the same bytes, so the inverse ratio of times is the ratio of throughputs: 10
        // ms bare against 40 ms for the client gives 0.25.
        endToEnd.push_back(double(bareNs) / double(clientNs));
        out << "run " << run << ": client " << clientNs / 1e6 << " ms, bare network read and line split "
            << bareNs / 1e6 << " ms" << Qt::endl;
    }
    // Each timing covers several passes over the stream, so one timing is milliseconds
    // long and a scheduler hiccup on a loaded machine does not decide a run.
    std::vector<double> ratios;
    for (int run = 0; run < 3 * kRuns; ++run) {
        qsizetype lines = 0;
        qsizetype payloadBytes = 0;
        qint64 bareNs = 0;
        qint64 framingNs = 0;
        // The two alternate pass by pass, so a change in machine load falls on both sums.
        for (int pass = 0; pass < kFramingPasses; ++pass) {
            bareNs += bareSplit(bytes, lines);
            framingNs += framing(bytes, payloadBytes);
        }
        // Expects 20 * 20002 = 400040 lines. Checking both totals also keeps the measured work in
        // use.
        if (lines != kFramingPasses * 2 * (kEvents + 1) || payloadBytes == 0)
            qFatal("the framing runs disagree");
        ratios.push_back(double(bareNs) / double(framingNs));
    }
    // The fake service runs in this process and writes the whole stream at once, so its
    // send buffer is part of this figure.
    out << "stream of " << kEvents << " events, " << bytes.size() / 1024 << " KiB; resident growth while the client read it: "
        << growth / 1024 << " KiB (the in-process fake service's send buffer included)" << Qt::endl;
    out << "whole client over loopback / bare network read and line split (median of " << kRuns << " runs): "
        << QString::number(median(endToEnd), 'f', 3) << Qt::endl;
    out << "cancel of a stalled stream observed after " << QString::number(cancelLatencyMs(client, server, settings), 'f', 2)
        << " ms (bar 50 ms)" << Qt::endl;
    out << "event-stream framing throughput / bare line split of the same bytes (median of " << 3 * kRuns
        << " runs, bar 0.5): " << QString::number(median(ratios), 'f', 3) << Qt::endl;
    return 0;
}
