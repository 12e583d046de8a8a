#pragma once

#include "support/coro_test_support.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStringList>

// A test peer written as a Python script on a loopback address: it prints "listening
// <port>" once bound, then one report line per event, and takes commands on its standard
// input, answering each with a line starting "done".
class ScriptedPeerProcess {
public:
    ~ScriptedPeerProcess() { stop(); }

    // Ends the peer: nothing listens on its port any more.
    void stop()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // Starts the script on host:port (0: a free port) and waits until it listens.
    bool start(const QString &script, const QString &host, int port)
    {
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] {
            while (process_.canReadLine())
                lines_ << QString::fromUtf8(process_.readLine()).chopped(1);
        });
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral("/usr/bin/python3"), {script, host, QString::number(port)});
        if (!process_.waitForStarted(10000) || !spinUntil([&] { return !lines_.isEmpty(); }, 15000))
            return false;
        if (!lines_.first().startsWith(QStringLiteral("listening ")))
            return false;
        port_ = lines_.first().section(QLatin1Char(' '), 1).toInt();
        return true;
    }

    int port() const { return port_; }
    // Every report line since the start, "listening" first.
    const QStringList &lines() const { return lines_; }

    // The JSON objects of the report lines "<kind> <JSON>" of one kind, in order.
    QList<QJsonObject> reports(const QString &kind) const
    {
        const QString prefix = kind + u' ';
        QList<QJsonObject> found;
        for (const QString &line : lines_)
            if (line.startsWith(prefix))
                found << QJsonDocument::fromJson(line.mid(prefix.size()).toUtf8()).object();
        return found;
    }

    int count(const QString &prefix) const
    {
        int n = 0;
        for (const QString &line : lines_)
            n += line.startsWith(prefix) ? 1 : 0;
        return n;
    }

    // Runs one command and waits until the peer has carried it out.
    bool command(const QString &line)
    {
        const int before = count(QStringLiteral("done"));
        process_.write(line.toUtf8() + '\n');
        return spinUntil([&] { return count(QStringLiteral("done")) > before; }, 10000);
    }

private:
    QProcess process_;
    QStringList lines_;
    int port_ = 0;
};
