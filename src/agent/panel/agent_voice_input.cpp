/*
 * Runs speech dictation as coroutines and writes what is heard into a text controller. Starting
 * prepares the recogniser, picks a locale, remembers the present text and hands over callbacks
 * tagged with a dictation number. The callbacks act only while their number is still the current
 * one, so raising the counter is what cuts a dictation off. The object may be destroyed while a
 * coroutine is suspended, so members are touched after an await only once a guarded pointer has
 * been checked.
 */
#include "agent/panel/agent_voice_input.h"

#include "agent/panel/agent_composer_rules.h"
#include "ui/text/orvex_text_editing_controller.h"

#include <QPointer>

#include <algorithm>

AgentVoiceInput::AgentVoiceInput(OrvexTextEditingController *text,
                                 std::function<std::unique_ptr<SpeechRecognizer>()> makeRecognizer, QObject *parent)
    : QObject(parent), text_(text), makeRecognizer_(std::move(makeRecognizer))
{
}

AgentVoiceInput::~AgentVoiceInput() = default;

// Tells the two scales apart by value: above -2.5 the range -2 to 10 is used, otherwise -50 to -8.
// Thus 4 gives 6/12 = 0.5 and -29 gives 21/42 = 0.5, while readings beyond either range are
// clamped.
double AgentVoiceInput::normalizedLevel(double raw)
{
    const double n = raw > -2.5 ? (raw + 2) / 12 : (raw + 50) / 42;
    return std::clamp(n, 0.0, 1.0);
}

QString AgentVoiceInput::dictatedText(const QString &prefix, const QString &words)
{
    return prefix.isEmpty() ? words : prefix + u' ' + words;
}

std::optional<QString> AgentVoiceInput::chooseLocale(const QStringList &offered, const std::optional<QString> &systemLocale)
{
    // The first match in the recogniser's own order wins, whatever the letter case, so "ZH-Hans"
    // matches too.
    for (const QString &id : offered)
        if (id.toLower().startsWith(QStringLiteral("zh")))
            return id;
    // An empty system locale counts as none, which leaves the choice to the recogniser.
    if (systemLocale && !systemLocale->isEmpty())
        return systemLocale;
    return std::nullopt;
}

QCoro::Task<> AgentVoiceInput::toggle()
{
    if (listening_) {
        QCoro::Task<> stopping = stop();
        co_await std::move(stopping);
    } else {
        QCoro::Task<> starting = start();
        co_await std::move(starting);
    }
}

// Emits only on a real change, so repeated equal readings cause no updates.
void AgentVoiceInput::setLevel(double level)
{
    if (level == level_)
        return;
    level_ = level;
    emit levelChanged();
}

// The common end for a final result, a stop, a failed start and a recogniser that finishes by
// itself. The counter goes up first, so slots that run on the signals already find the dictation
// closed. Calling it when idle emits nothing unless the level was not yet 0.
void AgentVoiceInput::endDictation()
{
    ++dictation_;
    if (listening_) {
        listening_ = false;
        emit listeningChanged();
    }
    setLevel(0.0);
}

QCoro::Task<> AgentVoiceInput::stop()
{
    QPointer<AgentVoiceInput> self(this);
    // From here on results of this dictation no longer reach the composer.
    ++dictation_;
    // This local share keeps the recogniser alive across the await, even if this object is
    // destroyed meanwhile.
    const std::shared_ptr<SpeechRecognizer> recognizer = recognizer_;
    if (recognizer) {
        try {
            QCoro::Task<> stopping = recognizer->stop();
            co_await std::move(stopping);
        } catch (...) {
            // A recogniser that cannot stop has stopped as far as the composer goes.
        }
    }
    if (!self)
        co_return;
    // Raises the counter a second time, which does no harm because numbers are only compared for
    // equality.
    endDictation();
}

// The steps are: obtain the recogniser, initialise it, choose a locale, mark the dictation as
// running, then listen. An exception from any step that does not handle its own is carried to the
// end and reported there.
QCoro::Task<> AgentVoiceInput::start()
{
    QPointer<AgentVoiceInput> self(this);
    std::exception_ptr failure;
    try {
        // The recogniser is made on first use and kept for later dictations. If there is no
        // factory or it returns null, the next start tries again.
        if (!recognizer_)
            recognizer_ = makeRecognizer_ ? std::shared_ptr<SpeechRecognizer>(makeRecognizer_()) : nullptr;
        const std::shared_ptr<SpeechRecognizer> recognizer = recognizer_;
        if (!recognizer) {
            emit errorNotice(QString::fromUtf8(kUnavailableNotice));
            co_return;
        }
        if (!initialized_) {
            QCoro::Task<bool> initializing = recognizer->initialize();
            const bool available = co_await std::move(initializing);
            if (!self)
                co_return;
            if (!available) {
                emit errorNotice(QString::fromUtf8(kUnavailableNotice));
                co_return;
            }
            // Set only after success, so a refused initialisation is tried again on the next
            // start.
            initialized_ = true;
        }

        std::optional<QString> locale;
        try {
            QCoro::Task<QStringList> listing = recognizer->localeIds();
            const QStringList offered = co_await std::move(listing);
            std::optional<QString> system;
            // The system locale is asked for only when no Chinese one is offered. If asking fails,
            // the locale simply stays unset.
            if (!chooseLocale(offered, std::nullopt)) {
                try {
                    QCoro::Task<std::optional<QString>> asking = recognizer->systemLocaleId();
                    system = co_await std::move(asking);
                } catch (...) {
                    system.reset();
                }
            }
            locale = chooseLocale(offered, system);
        } catch (...) {
            locale.reset(); // dictation goes on in the recogniser's default language
        }
        if (!self)
            co_return;

        // Taken after the awaits, so text typed while the recogniser was getting ready is kept as
        // part of the prefix.
        prefix_ = text_ ? text_->text().trimmed() : QString();
        const quint64 dictation = ++dictation_;
        // Number and flag are set before listen() is called, because onResult() and onSoundLevel()
        // drop whatever arrives while listening_ is false.
        listening_ = true;
        emit listeningChanged();

        SpeechListenOptions options;
        options.localeId = locale;
        SpeechListenCallbacks callbacks;
        // Captures the guarded pointer and this dictation's number by value, so a late call finds
        // either a null pointer or an outdated number.
        callbacks.onResult = [self, dictation](SpeechRecognitionResult result) {
            if (self)
                self->onResult(dictation, result);
        };
        callbacks.onSoundLevel = [self, dictation](double raw) {
            if (self)
                self->onSoundLevel(dictation, raw);
        };
        callbacks.onDone = [self, dictation] {
            // Ended without a final result: this dictation is over all the same.
            if (self && self->dictation_ == dictation)
                self->endDictation();
        };
        QCoro::Task<> listening = recognizer->listen(options, std::move(callbacks));
        co_await std::move(listening);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !self)
        co_return;
    // If the failure came before listening began, this emits no listeningChanged, and the notice
    // is all the user sees.
    endDictation();
    emit errorNotice(QString::fromUtf8(kStartFailedPrefix) + agentFailureText(failure));
}

void AgentVoiceInput::onResult(quint64 dictation, const SpeechRecognitionResult &result)
{
    if (dictation != dictation_ || !listening_ || !text_)
        return;
    // Built from the remembered prefix, not from the current text, so each result replaces the one
    // before. With prefix "Hello", the results "big" and "big world" give "Hello big" and then
    // "Hello big world".
    const QString text = dictatedText(prefix_, result.words.trimmed());
    text_->setComposing(false);
    text_->setText(text);
    text_->setSelection(int(text.size()), int(text.size()));
    if (result.final)
        endDictation();
}

void AgentVoiceInput::onSoundLevel(quint64 dictation, double raw)
{
    if (dictation != dictation_ || !listening_)
        return;
    // Smooths the meter by moving 40% of the way to each new reading. From 0, repeated full
    // readings give 0.4, 0.64 and 0.784, and the value stays within 0 to 1.
    setLevel(0.6 * level_ + 0.4 * normalizedLevel(raw));
}
