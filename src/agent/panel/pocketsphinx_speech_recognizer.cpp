/*
 * Recognises speech offline by feeding short pieces of sound to a PocketSphinx decoder on a worker
 * thread. initialize() has to load the decoder before listen(), which opens a fresh source on a
 * pool thread and then starts the worker in decode(). The worker posts levels, partial results,
 * the final result and the end through relay_, so the callbacks run on the relay's thread. Decoder
 * and stop flag are shared between worker and recogniser, and guards on relay_ tell a resumed
 * coroutine whether the recogniser still exists.
 */
#include "agent/panel/pocketsphinx_speech_recognizer.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <pocketsphinx.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

QString SpeechInputException::className() const { return QStringLiteral("SpeechInputException"); }

// The loaded decoder and the flag that ends a listen; shared with the worker.
struct PocketsphinxSpeechRecognizer::Decoder {
    cmd_ln_t *config = nullptr;
    ps_decoder_t *decoder = nullptr;
    // Atomic because it is set on another thread while the worker reads it.
    std::atomic_bool stop{false};

    // Runs when the last holder lets go, which may be the worker. Either pointer can be null after
    // a failed load.
    ~Decoder()
    {
        if (decoder)
            ps_free(decoder);
        if (config)
            cmd_ln_free_r(config);
    }
};

namespace {

constexpr qsizetype kPieceSamples = SpeechAudioSource::kSampleRate / 10; // 100 ms

// A piece's loudness in decibels below full scale, kept to -50 ... -3 (the range the
// strands' follower reads as decibels).
double levelOf(const qint16 *samples, qsizetype count)
{
    // No samples count as silence; this also avoids a division by zero below.
    if (count <= 0)
        return -50.0;
    double sum = 0;
    for (qsizetype i = 0; i < count; ++i)
        sum += double(samples[i]) * double(samples[i]);
    const double rms = std::sqrt(sum / double(count)) / 32768.0;
    // The logarithm of zero is minus infinity, so pure silence takes the floor directly. A steady
    // amplitude of 3277 is about 0.1 of full scale and gives -20.
    const double decibels = rms > 0 ? 20.0 * std::log10(rms) : -50.0;
    return std::clamp(decibels, -50.0, -3.0);
}

// Puts a space between the two only when both have words.
QString joined(const QString &before, const QString &words)
{
    if (before.isEmpty())
        return words;
    return words.isEmpty() ? before : before + u' ' + words;
}

QString hypothesisOf(ps_decoder_t *decoder)
{
    int32 score = 0;
    const char *text = ps_get_hyp(decoder, &score);
    // The text is null while the decoder has no hypothesis.
    return text ? QString::fromUtf8(text).simplified() : QString();
}

std::shared_ptr<PocketsphinxSpeechRecognizer::Decoder> loadDecoder(const QString &folder)
{
    const QDir model(folder);
    const QString acoustic = model.filePath(QStringLiteral("en-us"));
    const QString language = model.filePath(QStringLiteral("en-us.lm.bin"));
    const QString dictionary = model.filePath(QStringLiteral("cmudict-en-us.dict"));
    // A missing model is answered with null before the decoder is configured.
    if (!QFileInfo(acoustic).isDir() || !QFileInfo(language).isFile() || !QFileInfo(dictionary).isFile())
        return nullptr;
    // These arrays own the bytes that constData() points to, so they must live through the call
    // below.
    const QByteArray hmm = QFile::encodeName(acoustic);
    const QByteArray lm = QFile::encodeName(language);
    const QByteArray dict = QFile::encodeName(dictionary);
    auto loaded = std::make_shared<PocketsphinxSpeechRecognizer::Decoder>();
    // The decoder logs every setting at length; none of it is for the user.
    loaded->config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(), "-dict",
                                 dict.constData(), "-logfn", "/dev/null", nullptr);
    if (!loaded->config)
        return nullptr;
    // If this fails, dropping loaded frees the configuration through its destructor.
    loaded->decoder = ps_init(loaded->config);
    return loaded->decoder ? loaded : nullptr;
}

// One listen, on the worker: reads until the input ends, fails or the stop flag is set.
void decode(PocketsphinxSpeechRecognizer::Decoder &shared, SpeechAudioSource &source, QObject *relay,
            const SpeechListenCallbacks &callbacks)
{
    // Queued calls still waiting when the relay is destroyed are discarded by Qt, so no callback
    // runs after that.
    const auto post = [relay](std::function<void()> call) {
        QMetaObject::invokeMethod(relay, std::move(call), Qt::QueuedConnection);
    };
    ps_decoder_t *decoder = shared.decoder;
    std::vector<qint16> piece(static_cast<size_t>(kPieceSamples));
    QString finished; // the words of the utterances already ended
    // The words last posted; an unchanged hypothesis is not posted again, and silence at the start
    // posts nothing.
    QString shown;
    bool heardSpeech = false;
    // Sound may only be processed inside a started utterance; the matching end after the loop
    // covers every way out of it.
    ps_start_utt(decoder);
    // Tested between pieces, so a read already waiting finishes first.
    while (!shared.stop) {
        const qsizetype count = source.read(piece.data(), kPieceSamples);
        // End of input and a failed read are treated alike: the words heard so far still become
        // the final result.
        if (count <= 0)
            break;
        const double level = levelOf(piece.data(), count);
        if (callbacks.onSoundLevel)
            post([callback = callbacks.onSoundLevel, level] { callback(level); });
        // The two flags say that the search runs now and that the piece is not a whole utterance.
        ps_process_raw(decoder, piece.data(), size_t(count), FALSE, FALSE);
        const bool inSpeech = ps_get_in_speech(decoder) != 0;
        QString words;
        // Only silence after speech ends an utterance; silence before the first word leaves
        // heardSpeech false and changes nothing.
        if (!inSpeech && heardSpeech) {
            // A pause: the utterance is over and its words are settled.
            ps_end_utt(decoder);
            // Read before the next utterance starts, which clears the hypothesis. With "turn on"
            // finished and "the light" heard, finished becomes "turn on the light".
            finished = joined(finished, hypothesisOf(decoder));
            ps_start_utt(decoder);
            heardSpeech = false;
            words = finished;
        } else {
            heardSpeech = heardSpeech || inSpeech;
            words = joined(finished, hypothesisOf(decoder));
        }
        if (words != shown && callbacks.onResult) {
            shown = words;
            post([callback = callbacks.onResult, words] { callback(SpeechRecognitionResult{words, false}); });
        }
    }
    // Settles the utterance cut off by the end or by stop(), so its words reach the final result.
    ps_end_utt(decoder);
    finished = joined(finished, hypothesisOf(decoder));
    // Closed before the last posts, so the input is already released when the final callbacks run.
    source.close();
    // Sent even when no words were heard, and ahead of onDone.
    if (callbacks.onResult)
        post([callback = callbacks.onResult, finished] { callback(SpeechRecognitionResult{finished, true}); });
    if (callbacks.onDone)
        post(callbacks.onDone);
}

} // namespace

PocketsphinxSpeechRecognizer::PocketsphinxSpeechRecognizer(QString modelFolder, SourceFactory makeSource)
    : modelFolder_(std::move(modelFolder)), makeSource_(std::move(makeSource)), relay_(std::make_unique<QObject>())
{
}

PocketsphinxSpeechRecognizer::~PocketsphinxSpeechRecognizer()
{
    // The worker posts to the relay until it ends.
    if (decoder_)
        decoder_->stop = true;
    // Members are destroyed after this body, so relay_ still exists while the worker finishes.
    if (worker_)
        worker_->wait();
}

QString PocketsphinxSpeechRecognizer::systemModelFolder()
{
    return QStringLiteral("/usr/share/pocketsphinx/model/en-us");
}

QCoro::Task<bool> PocketsphinxSpeechRecognizer::initialize()
{
    // After a failed load decoder_ is still null, so a later call tries again.
    if (decoder_)
        co_return true;
    // Loading the model takes about a second, and opening the sound input may wait on
    // the sound server: both off the UI thread.
    const QString folder = modelFolder_;
    // The job works on copies because the recogniser may be destroyed while it runs.
    const SourceFactory makeSource = makeSource_;
    QFuture<std::shared_ptr<Decoder>> loading = QtConcurrent::run([folder, makeSource]() -> std::shared_ptr<Decoder> {
        std::unique_ptr<SpeechAudioSource> source = makeSource ? makeSource() : nullptr;
        QString error;
        // A trial only: the source is closed again at once, and each listen makes its own.
        if (!source || !source->open(&error))
            return nullptr;
        source->close();
        return loadDecoder(folder);
    });
    const QPointer<QObject> alive(relay_.get());
    std::shared_ptr<Decoder> loaded = co_await loading;
    // Without the relay the recogniser is gone too, and decoder_ must not be touched.
    if (!alive)
        co_return false;
    decoder_ = std::move(loaded);
    co_return decoder_ != nullptr;
}

QCoro::Task<QStringList> PocketsphinxSpeechRecognizer::localeIds() { co_return QStringList{QStringLiteral("en_US")}; }

QCoro::Task<std::optional<QString>> PocketsphinxSpeechRecognizer::systemLocaleId()
{
    co_return QLocale::system().name();
}

QCoro::Task<> PocketsphinxSpeechRecognizer::listen(SpeechListenOptions, SpeechListenCallbacks callbacks)
{
    // The model knows one language: any locale asked for dictates in US English.
    if (!decoder_)
        throw SpeechInputException(QStringLiteral("语音识别尚未准备好。"));
    // worker_ stays set after a listen that ended by itself, so this clears a finished thread as
    // well as a running one. Two workers must never use the one decoder together.
    if (worker_) {
        QCoro::Task<> stopping = stop();
        co_await std::move(stopping);
    }
    // Shared because both the opening job and the worker hold it.
    std::shared_ptr<SpeechAudioSource> source = makeSource_ ? std::shared_ptr<SpeechAudioSource>(makeSource_()) : nullptr;
    if (!source)
        throw SpeechInputException(QStringLiteral("没有可用的麦克风。"));
    QFuture<QString> opening = QtConcurrent::run([source]() -> QString {
        QString error;
        if (source->open(&error))
            return QString();
        // An empty string means success here, so a failure without a reason needs a text of its
        // own.
        return error.isEmpty() ? QStringLiteral("无法打开麦克风。") : error;
    });
    const QPointer<QObject> alive(relay_.get());
    const QString error = co_await opening;
    if (!alive)
        co_return;
    if (!error.isEmpty())
        throw SpeechInputException(error);
    // Cleared only after the previous worker has ended; a flag left set by stop() would end the
    // new loop before its first read.
    decoder_->stop = false;
    std::shared_ptr<Decoder> decoder = decoder_;
    QObject *relay = relay_.get();
    // The thread holds its own shares of decoder and source and a copy of the callbacks. The relay
    // is a bare pointer, kept valid by the destructor's wait.
    worker_.reset(QThread::create([decoder, source, relay, callbacks] { decode(*decoder, *source, relay, callbacks); }));
    worker_->start();
}

QCoro::Task<> PocketsphinxSpeechRecognizer::stop()
{
    if (!worker_)
        co_return;
    decoder_->stop = true;
    // The worker ends within one piece (100 ms); waiting for it blocks a pool thread.
    std::shared_ptr<QThread> worker = worker_;
    const QPointer<QObject> alive(relay_.get());
    // The job holds a share of the thread object, so that outlives the recogniser if need be.
    QFuture<void> ending = QtConcurrent::run([worker] { worker->wait(); });
    co_await ending;
    // Another stop() or a new listen may have changed worker_ during the wait; only the thread
    // waited for is cleared.
    if (alive && worker_ == worker)
        worker_.reset();
}
