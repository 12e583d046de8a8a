/*
 * Builds the recognizer as a PocketSphinx one, handing it its model folder and a factory that
 * makes a new PulseMicrophoneSource on each call.
 */
#include "agent/panel/platform/linux/pulse_microphone_source.h"
#include "agent/panel/pocketsphinx_speech_recognizer.h"
#include "agent/panel/speech_recognizer.h"

std::unique_ptr<SpeechRecognizer> makeSystemSpeechRecognizer()
{
    return std::make_unique<PocketsphinxSpeechRecognizer>(PocketsphinxSpeechRecognizer::systemModelFolder(),
                                                          [] { return std::make_unique<PulseMicrophoneSource>(); });
}
