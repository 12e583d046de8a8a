#pragma once

#include <QString>
#include <QtGlobal>

// Where a recogniser's sound comes from: 16 kHz, mono, signed 16-bit samples. Used on
// the recogniser's worker thread only, one listen at a time.
class SpeechAudioSource {
public:
    static constexpr int kSampleRate = 16000;

    virtual ~SpeechAudioSource() = default;
    // Opens the input; false when there is none (no microphone, no sound server), with
    // the reason in error.
    virtual bool open(QString *error) = 0;
    // Blocks until up to capacity samples are read; 0 once the input has ended, -1 when
    // reading failed.
    virtual qsizetype read(qint16 *samples, qsizetype capacity) = 0;
    virtual void close() = 0;
};
