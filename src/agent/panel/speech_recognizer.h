#pragma once

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

// One recognition result: the words so far and whether the recogniser is done with them.
struct SpeechRecognitionResult {
    QString words;
    bool final = false;
};

// How a dictation listens; the composer always asks for the same kind.
struct SpeechListenOptions {
    std::optional<QString> localeId; // none: the recogniser's default
    bool partialResults = true;
    bool onDevice = false;
    bool dictation = true;
    int sampleRate = 0; // the recogniser's default
    bool hapticFeedback = false;
    bool autoPunctuation = false;
};

// The callbacks of one listen: every partial and final result, every sound level as
// the recogniser reports it, and the end of listening (also after a final result).
struct SpeechListenCallbacks {
    std::function<void(SpeechRecognitionResult)> onResult;
    std::function<void(double)> onSoundLevel;
    std::function<void()> onDone;
};

// The platform's speech recogniser. Every operation may fail by throwing.
class SpeechRecognizer {
public:
    virtual ~SpeechRecognizer() = default;
    // Whether recognition is available; a recogniser remembers a successful answer.
    virtual QCoro::Task<bool> initialize() = 0;
    virtual QCoro::Task<QStringList> localeIds() = 0;
    virtual QCoro::Task<std::optional<QString>> systemLocaleId() = 0;
    // Completes once listening has started.
    virtual QCoro::Task<> listen(SpeechListenOptions options, SpeechListenCallbacks callbacks) = 0;
    virtual QCoro::Task<> stop() = 0;
};

// This platform's recogniser: PocketSphinx (offline, US English) over the sound
// server's default microphone. It answers unavailable without the model or a microphone.
std::unique_ptr<SpeechRecognizer> makeSystemSpeechRecognizer();
