#pragma once

#include "agent/panel/speech_audio_source.h"

struct pa_simple;

// The default microphone of the sound server (PulseAudio, or PipeWire's Pulse service),
// recorded at the recogniser's rate; the server converts from the device's own.
class PulseMicrophoneSource : public SpeechAudioSource {
public:
    ~PulseMicrophoneSource() override;
    bool open(QString *error) override;
    qsizetype read(qint16 *samples, qsizetype capacity) override;
    void close() override;

private:
    pa_simple *stream_ = nullptr;
};
