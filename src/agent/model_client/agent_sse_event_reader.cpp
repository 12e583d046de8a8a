/*
 * Pumps a network reply through line splitting and event building, and hands each decoded JSON
 * event to a handler until the stream ends or fails. Reply signals, the idle timer and the cancel
 * signal all lead to finish(), which settles done_ once; outcomes that come later are ignored. The
 * coroutine at the end waits for that settlement, then rethrows the stored failure or returns
 * whether the end marker was seen. Setting up the reading can already settle it, so the state is
 * checked before the wait.
 */
#include "agent/model_client/agent_sse_event_reader.h"

#include "agent/model_client/agent_model_decoding.h"
#include "agent/model_client/agent_model_exception.h"
#include "agent/model_client/agent_model_messages.h"
#include "agent/model_client/agent_one_shot.h"
#include "agent/model_client/agent_sse_event_builder.h"
#include "agent/model_client/agent_sse_line_splitter.h"
#include "common/signal_await.h"

#include <QPointer>
#include <QTimer>

#include <exception>
#include <optional>

namespace {

using Json = nlohmann::ordered_json;

// The state of one reading; lives in the reading coroutine's frame.
class SseReading {
public:
    SseReading(QNetworkReply *reply, std::chrono::milliseconds idleTimeout, AgentSseEventReader::Handler handler)
        : reply_(reply), idleTimeout_(idleTimeout), handler_(std::move(handler))
    {
        watchdog_.setSingleShot(true);
    }

    AgentOneShot &done() { return done_; }
    std::exception_ptr failure() const { return failure_; }
    bool endedByMarker() const { return endedByMarker_; }

    void start(CancelSignal *cancelSignal)
    {
        // done_ is the context object of these connections, so they are cut when it is destroyed.
        // It is declared after the timer, the splitter and the handler and so dies before them: no
        // lambda can run on members that are gone.
        QObject::connect(&watchdog_, &QTimer::timeout, &done_, [this] {
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(idleTimeout_).count();
            fail(std::make_exception_ptr(AgentModelException(AgentModelMessages::idle(seconds))));
        });
        if (cancelSignal) {
            QObject::connect(cancelSignal, &CancelSignal::firedNow, &done_,
                             [this] { fail(std::make_exception_ptr(AgentModelCancelled())); });
            // A signal emitted before the connection above is not delivered again, so an earlier
            // cancel has to be read from the state.
            if (cancelSignal->isFired()) {
                fail(std::make_exception_ptr(AgentModelCancelled()));
                return;
            }
        }
        if (!reply_) {
            fail(std::make_exception_ptr(AgentModelStreamException(
                AgentModelMessages::streamBroken(QStringLiteral("Connection closed while receiving data")))));
            return;
        }
        QObject::connect(reply_.data(), &QNetworkReply::readyRead, &done_, [this] { readAvailable(); });
        QObject::connect(reply_.data(), &QNetworkReply::finished, &done_, [this] { end(); });
        QObject::connect(reply_.data(), &QObject::destroyed, &done_, [this] { end(); });
        watchdog_.start(idleTimeout_);
        // Data may have arrived, and the reply may have finished, before the connections were
        // made. Both are handled by hand here, or the reading would wait for signals that have
        // already passed.
        readAvailable();
        if (!done_.isSettled() && reply_ && reply_->isFinished())
            end();
    }

private:
    void readAvailable()
    {
        if (!reply_)
            return;
        while (!done_.isSettled() && reply_->bytesAvailable() > 0) {
            const QByteArray chunk = reply_->read(kChunkBytes);
            // Only a completed line counts as activity. A chunk that brings just part of a line
            // leaves the timer running.
            bool sawLine = false;
            events_.beginChunk(chunk);
            const auto fed = splitter_.feed(chunk, [&](QByteArrayView line) {
                sawLine = true;
                return handleLine(line);
            });
            events_.endChunk();
            // The stopped result needs no branch: handleLine() gives false only once done_ is
            // settled, and that ends the loop too.
            if (fed == AgentSseLineSplitter::Fed::notUtf8) {
                failNotUtf8();
                return;
            }
            // Lines of one chunk arrive at the same instant: re-arming once after them
            // is the same as re-arming per line.
            if (sawLine && !done_.isSettled())
                watchdog_.start(idleTimeout_);
        }
    }

    // Reached from finished, from destroyed and from start(). The order matters: remaining bytes
    // first, then the network error, then an unfinished line, then an unfinished event.
    void end()
    {
        if (done_.isSettled())
            return;
        // An end marker or an error event among the last bytes settles the reading here and so
        // takes precedence over the reply's network error.
        readAvailable();
        if (done_.isSettled())
            return;
        if (reply_ && reply_->error() != QNetworkReply::NoError) {
            try {
                AgentModelHttpExchange::throwStreamFailure(reply_->error(), reply_->errorString());
            } catch (...) {
                fail(std::current_exception());
            }
            return;
        }
        if (!splitter_.finish([&](QByteArrayView line) { return handleLine(line); })) {
            failNotUtf8();
            return;
        }
        // An event the stream stopped inside is lost: the turn would lack it. A lone end
        // marker left without its blank line loses nothing.
        const std::optional<AgentSseEvent> unfinished = events_.unfinishedEvent();
        if (unfinished && !unfinished->isEndMarker()) {
            fail(std::make_exception_ptr(AgentModelStreamException(AgentModelMessages::streamEndedInsideEvent())));
            return;
        }
        // After the check above, unfinished is either empty or the end marker, so its presence
        // alone gives the answer.
        endedByMarker_ = unfinished.has_value();
        finish(nullptr);
    }

    // False once the reading is over.
    bool handleLine(QByteArrayView line)
    {
        if (done_.isSettled())
            return false;
        const std::optional<AgentSseEvent> event = events_.read(line);
        return !event || dispatch(*event);
    }

    // Gives false to make the splitter stop. Blank events and the end marker are sorted out before
    // decoding, since decoded() would refuse them as invalid JSON.
    bool dispatch(const AgentSseEvent &event)
    {
        if (event.isBlank())
            return true;
        if (event.isEndMarker()) {
            endedByMarker_ = true;
            finish(nullptr);
            return false;
        }
        // This runs inside a Qt signal handler, which an exception must not leave. It is stored
        // instead and rethrown from the coroutine.
        try {
            handler_(decoded(event.type, event.data));
        } catch (...) {
            fail(std::current_exception());
            return false;
        }
        // The handler may itself have settled the reading, for example by firing the cancel
        // signal.
        return !done_.isSettled();
    }

    // The event's object for the protocol. An event named "error" (the name the services
    // give their error events) ends the call with the server's own words, and
    // an event that is not a JSON object ends it too: skipping it would drop part of
    // the turn without a word.
    static Json decoded(QByteArrayView type, QByteArrayView data)
    {
        // With exceptions turned off, malformed text gives a discarded value, which is not an
        // object. Broken JSON and valid JSON such as [1,2] therefore take the same branch below.
        Json object = Json::parse(data.begin(), data.end(), nullptr, false);
        const bool isError = type == "error";
        if (!object.is_object()) {
            if (isError)
                throw AgentModelException(QString::fromUtf8(data.trimmed()));
            throw AgentModelException(AgentModelMessages::invalidJson());
        }
        if (isError)
            AgentModelDecoding::throwEventError(object);
        return object;
    }

    void fail(std::exception_ptr failure) { finish(std::move(failure)); }
    void failNotUtf8() { fail(std::make_exception_ptr(AgentModelStreamException(AgentModelMessages::invalidUtf8()))); }

    void finish(std::exception_ptr failure)
    {
        if (done_.isSettled())
            return;
        failure_ = std::move(failure);
        watchdog_.stop();
        // Stop the transfer: nothing more of this stream is wanted.
        if (reply_) {
            // abort() emits finished while done_ is still unsettled. If still connected, end()
            // would run inside this call and could replace the outcome just stored.
            QObject::disconnect(reply_.data(), nullptr, &done_, nullptr);
            if (!reply_->isFinished())
                reply_->abort();
        }
        // Comes last, so that failure_ and endedByMarker_ are final when the waiting coroutine
        // goes on.
        done_.settle();
    }

    static constexpr qint64 kChunkBytes = 64 * 1024;

    QPointer<QNetworkReply> reply_;
    std::chrono::milliseconds idleTimeout_;
    AgentSseEventReader::Handler handler_;
    AgentSseLineSplitter splitter_;
    AgentSseEventBuilder events_;
    QTimer watchdog_;
    AgentOneShot done_;
    // Stays null both when the marker ended the stream and when the body simply ended.
    std::exception_ptr failure_;
    bool endedByMarker_ = false;
};

} // namespace

namespace AgentSseEventReader {

QCoro::Task<bool> consume(AgentModelStreamResponse *response, std::shared_ptr<CancelSignal> cancelSignal,
                          std::chrono::milliseconds idleTimeout, Handler handler)
{
    SseReading reading(response->reply(), idleTimeout, std::move(handler));
    reading.start(cancelSignal.get());
    // If start() has settled the reading, the signal has already been emitted and waiting for it
    // would never end.
    if (!reading.done().isSettled())
        co_await nextSignal(&reading.done(), &AgentOneShot::settledNow);
    if (reading.failure())
        std::rethrow_exception(reading.failure());
    co_return reading.endedByMarker();
}

} // namespace AgentSseEventReader
