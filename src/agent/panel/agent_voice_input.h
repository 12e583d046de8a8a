#pragma once

#include "agent/panel/speech_recognizer.h"

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class OrvexTextEditingController;

// Dictation into the composer: starts and stops the recogniser, writes the words after
// the text that stood there when dictation began, and follows the sound level. Results
// belong to one dictation: once it is stopped (or the text sent) later results are
// dropped, and a recogniser that ends without a final result ends the dictation too.
class AgentVoiceInput : public QObject {
    Q_OBJECT

public:
    static constexpr auto kUnavailableNotice = "语音识别不可用，请检查系统麦克风权限。";
    static constexpr auto kStartFailedPrefix = "语音输入启动失败：";

    AgentVoiceInput(OrvexTextEditingController *text, std::function<std::unique_ptr<SpeechRecognizer>()> makeRecognizer,
                    QObject *parent = nullptr);
    ~AgentVoiceInput() override;

    bool listening() const { return listening_; }
    double level() const { return level_; }
    // Starts when idle, stops when listening; completes once the recogniser has it.
    QCoro::Task<> toggle();

    // The level a raw reading stands for, 0 ... 1: small readings around 0 to 10 and
    // decibels from about -50 to 0 both map onto it.
    static double normalizedLevel(double raw);
    // The composer's text for words dictated after prefix.
    static QString dictatedText(const QString &prefix, const QString &words);
    // The locale to dictate in: the first Chinese one offered, else the system's.
    static std::optional<QString> chooseLocale(const QStringList &offered, const std::optional<QString> &systemLocale);

Q_SIGNALS:
    void listeningChanged();
    void levelChanged();
    // A toast for the user, in the error tone.
    void errorNotice(const QString &text);

private:
    QCoro::Task<> start();
    QCoro::Task<> stop();
    void endDictation();
    void setLevel(double level);
    void onResult(quint64 dictation, const SpeechRecognitionResult &result);
    void onSoundLevel(quint64 dictation, double raw);

    OrvexTextEditingController *text_;
    std::function<std::unique_ptr<SpeechRecognizer>()> makeRecognizer_;
    std::shared_ptr<SpeechRecognizer> recognizer_;
    bool initialized_ = false;
    bool listening_ = false;
    double level_ = 0.0;
    QString prefix_;
    quint64 dictation_ = 0; // the current dictation; results of older ones are dropped
};
