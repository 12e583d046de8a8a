#include "agent/panel/speech_recognizer.h"

namespace {

// No recogniser here can dictate Chinese or the system's language: never available.
class UnavailableSpeechRecognizer : public SpeechRecognizer {
public:
    QCoro::Task<bool> initialize() override { co_return false; }
    QCoro::Task<QStringList> localeIds() override { co_return QStringList(); }
    QCoro::Task<std::optional<QString>> systemLocaleId() override { co_return std::nullopt; }
    QCoro::Task<> listen(SpeechListenOptions, SpeechListenCallbacks) override { co_return; }
    QCoro::Task<> stop() override { co_return; }
};

} // namespace

std::unique_ptr<SpeechRecognizer> makeSystemSpeechRecognizer() { return std::make_unique<UnavailableSpeechRecognizer>(); }
