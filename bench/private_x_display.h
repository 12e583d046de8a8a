#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QSize>
#include <QString>

// An Xvfb display of a benchmark's own, so the windows it compares share one X server
// of a known size whatever display the caller has. The server picks a free number
// (-displayfd) and is stopped by its pid when the object goes.
class PrivateXDisplay {
public:
    ~PrivateXDisplay()
    {
        if (server_.state() == QProcess::NotRunning)
            return;
        server_.terminate();
        if (!server_.waitForFinished(5000)) {
            server_.kill();
            server_.waitForFinished(5000);
        }
    }

    // Starts the server; false with error set when it does not come up.
    bool start(QSize screen, QString *error)
    {
        server_.setProcessChannelMode(QProcess::SeparateChannels);
        server_.setStandardErrorFile(QProcess::nullDevice());
        server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                               QStringLiteral("-screen"), QStringLiteral("0"),
                                               QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                                               QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QElapsedTimer clock;
        clock.start();
        QByteArray number;
        while (!number.endsWith('\n') && clock.elapsed() < 20000 && server_.state() != QProcess::NotRunning) {
            server_.waitForReadyRead(100);
            number += server_.readAllStandardOutput();
        }
        if (!number.endsWith('\n')) {
            *error = QStringLiteral("Xvfb did not start");
            return false;
        }
        name_ = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
        return true;
    }

    // The display's name, e.g. ":3".
    const QString &name() const { return name_; }

private:
    QProcess server_;
    QString name_;
};
