/*
 * Records the microphone through PulseAudio's blocking simple API. One stream is held at a time; a
 * null stream_ means closed, and open() drops an earlier stream first.
 */
#include "agent/panel/platform/linux/pulse_microphone_source.h"

#include <pulse/error.h>
#include <pulse/simple.h>

PulseMicrophoneSource::~PulseMicrophoneSource() { close(); }

bool PulseMicrophoneSource::open(QString *error)
{
    close();
    const pa_sample_spec spec{PA_SAMPLE_S16LE, SpeechAudioSource::kSampleRate, 1};
    // Fragments of 100 ms: the level and the partial words follow the voice closely.
    pa_buffer_attr buffer{};
    // This value leaves the maximum to the server.
    buffer.maxlength = uint32_t(-1);
    // In bytes: 1600 samples of two bytes are 3200.
    buffer.fragsize = uint32_t(SpeechAudioSource::kSampleRate / 10 * 2);
    int code = 0;
    stream_ = pa_simple_new(nullptr, "OrvexDeck", PA_STREAM_RECORD, nullptr, "语音输入", &spec, nullptr, &buffer, &code);
    if (!stream_ && error)
        *error = QString::fromUtf8(pa_strerror(code));
    return stream_ != nullptr;
}

qsizetype PulseMicrophoneSource::read(qint16 *samples, qsizetype capacity)
{
    if (!stream_)
        return -1;
    int code = 0;
    // Returns only once the whole buffer is filled, so success means capacity samples.
    if (pa_simple_read(stream_, samples, size_t(capacity) * sizeof(qint16), &code) < 0)
        return -1;
    return capacity;
}

void PulseMicrophoneSource::close()
{
    if (stream_)
        pa_simple_free(stream_);
    // Makes a repeated close(), such as the destructor's, harmless.
    stream_ = nullptr;
}
