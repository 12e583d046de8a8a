#pragma once

#include "fixtures/dovrel_rpc/fake_dovrel_rpc.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

// The remote control's requests as the robot saw them, for the remote's tests.
namespace dovrel_remote_calls {

// Each request of the remote's kinds in arrival order: a RunAction with its params.
inline QStringList remoteCalls(const FakeDovrelRpc &robot)
{
    QStringList calls;
    for (const QJsonObject &request : robot.requests()) {
        const QString method = request.value(QStringLiteral("method")).toString();
        if (method != QStringLiteral("RunAction") && method != QStringLiteral("StopActionGroup")
            && method != QStringLiteral("StandUp"))
            continue;
        const QJsonObject body = QJsonDocument::fromJson(request.value(QStringLiteral("body")).toString().toLatin1()).object();
        // A RunAction is told by its group and repeat count; the others by name.
        calls << (method == QStringLiteral("RunAction")
                      ? method + u' ' + QString::fromUtf8(QJsonDocument(body.value(QStringLiteral("params")).toArray())
                                                              .toJson(QJsonDocument::Compact))
                      : method);
    }
    return calls;
}

// Waits until the calls have been still for a while, and gives them.
inline QStringList settledCalls(const FakeDovrelRpc &robot)
{
    QStringList last;
    do {
        last = remoteCalls(robot);
        QTest::qWait(400);
    } while (last != remoteCalls(robot));
    return last;
}

inline const QString kForward = QStringLiteral("RunAction [\"go_forward\",1]");
inline const QString kWalk = QStringLiteral("RunAction [\"go_forward\",0]");
inline const QString kStop = QStringLiteral("StopActionGroup");

// Real X key events to the focused window (xdotool keydown, keyup, key ...).
inline bool runXdotool(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

} // namespace dovrel_remote_calls
