#pragma once

#include "agent/panel/speech_audio_source.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <cstring>

// Speech for the recogniser's tests: words spoken by espeak-ng into a WAV file, converted
// by ffmpeg to the recogniser's 16 kHz mono. Gives the file's path, or "" when a tool
// failed (the reason in error).
inline QString speakToWav(const QString &folder, const QString &words, QString *error)
{
    const QString spoken = folder + QStringLiteral("/spoken.wav");
    const QString converted = folder + QStringLiteral("/spoken-16k.wav");
    const auto run = [error](const QString &program, const QStringList &arguments) {
        QProcess process;
        process.start(program, arguments);
        if (process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
            return true;
        if (error)
            *error = program + QStringLiteral(": ") + process.errorString() + u' ' + QString::fromUtf8(process.readAllStandardError());
        return false;
    };
    if (!run(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), QStringLiteral("en-us"), QStringLiteral("-s"),
                                            QStringLiteral("140"), QStringLiteral("-w"), spoken, words}))
        return QString();
    if (!run(QStringLiteral("ffmpeg"), {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                                        QStringLiteral("-i"), spoken, QStringLiteral("-ar"), QStringLiteral("16000"),
                                        QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-c:a"),
                                        QStringLiteral("pcm_s16le"), converted}))
        return QString();
    return converted;
}

// A 16-bit mono WAV file as the recogniser's input, read as fast as the recogniser
// takes it; the end of the file is the end of the input. Its samples are preceded and
// followed by silenceMs of silence, as a microphone hears before and after speech.
class SpokenWavSource : public SpeechAudioSource {
public:
    explicit SpokenWavSource(QString path, int silenceMs = 500) : path_(std::move(path)), silenceMs_(silenceMs) {}

    bool open(QString *error) override
    {
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = file.errorString();
            return false;
        }
        const QByteArray bytes = file.readAll();
        // The "data" chunk after the RIFF header's chunks.
        qsizetype at = 12;
        while (at + 8 <= bytes.size()) {
            const QByteArray id = bytes.mid(at, 4);
            const qsizetype size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
            if (id == "data") {
                const QByteArray data = bytes.mid(at + 8, size);
                const qsizetype silence = qsizetype(kSampleRate) * silenceMs_ / 1000;
                samples_ = QByteArray(silence * 2, '\0') + data + QByteArray(silence * 2, '\0');
                position_ = 0;
                return true;
            }
            at += 8 + size + (size & 1);
        }
        if (error)
            *error = QStringLiteral("no data chunk");
        return false;
    }
    qsizetype read(qint16 *samples, qsizetype capacity) override
    {
        const qsizetype count = std::min(capacity, (samples_.size() - position_) / 2);
        std::memcpy(samples, samples_.constData() + position_, size_t(count) * 2);
        position_ += count * 2;
        return count;
    }
    void close() override {}

private:
    QString path_;
    int silenceMs_;
    QByteArray samples_;
    qsizetype position_ = 0;
};

// A machine without a microphone: the input never opens.
class MissingMicrophone : public SpeechAudioSource {
public:
    bool open(QString *error) override
    {
        if (error)
            *error = QStringLiteral("Connection refused");
        return false;
    }
    qsizetype read(qint16 *, qsizetype) override { return -1; }
    void close() override {}
};
