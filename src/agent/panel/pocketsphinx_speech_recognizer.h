#pragma once

#include "agent/panel/speech_audio_source.h"
#include "agent/panel/speech_recognizer.h"
#include "common/orvex_exception.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QThread;

// Dictation could not start: the sound input failed to open.
class SpeechInputException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};

// Offline dictation with CMU PocketSphinx: US English, its general language model and
// pronunciation dictionary. The decoder is loaded once, by initialize(), which also
// checks that a sound input opens. A listen reads the source on a worker thread in
// 100 ms pieces: each piece's loudness is reported (decibels, -50 to -3), and the words
// so far as a partial result whenever they change; a pause ends an utterance, whose
// words stay in front of the next ones. The end of the input, or stop(), ends the
// listen with the final result.
class PocketsphinxSpeechRecognizer : public SpeechRecognizer {
public:
    using SourceFactory = std::function<std::unique_ptr<SpeechAudioSource>()>;

    // modelFolder holds the acoustic model "en-us", "en-us.lm.bin" and "cmudict-en-us.dict".
    PocketsphinxSpeechRecognizer(QString modelFolder, SourceFactory makeSource);
    ~PocketsphinxSpeechRecognizer() override;

    // Where Debian's pocketsphinx-en-us puts the model.
    static QString systemModelFolder();

    QCoro::Task<bool> initialize() override;
    QCoro::Task<QStringList> localeIds() override;
    QCoro::Task<std::optional<QString>> systemLocaleId() override;
    QCoro::Task<> listen(SpeechListenOptions options, SpeechListenCallbacks callbacks) override;
    QCoro::Task<> stop() override;

    // The loaded model and the flag that ends a listen, shared with the worker.
    struct Decoder;

private:

    QString modelFolder_;
    SourceFactory makeSource_;
    std::shared_ptr<Decoder> decoder_;
    // Results reach the callbacks on the UI thread through it; gone with the recogniser.
    std::unique_ptr<QObject> relay_;
    std::shared_ptr<QThread> worker_; // the listen's; a stop waiting for it holds it too
};
