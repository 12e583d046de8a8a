// Toggling the humanoid's "玩法服务" from its overview's controller against a private sshd
// with real sudo dressed as the robot: from the switch to the refreshed state showing the
// unit's new state, median of the runs, printed as a ratio to the 2 s the robot is given
// to settle before it is read again (bar <= 1.25).
#include "bench_median.h"

#include "fixtures/sshd/sshd_fixture.h"
#include "support/coro_test_support.h"

#include "device_tools/ssh/client_ssh_connector.h"
#include "device_tools/ssh/ssh_known_hosts.h"
#include "dovrel/dovrel_system_controller.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

// Dresses a private sshd as the robot with sudo, two stub units and a type file, then drives the
// system controller against it. Each run asks for the opposite of the state the controller shows,
// so starts and stops alternate. Two times are taken from the same start: when the command's
// outcome shows, and when the controller is idle again with the requested state. Any timeout or
// error text ends the benchmark with a failure.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 10;
    SshdFixture sshd;
    if (!sshd.start() || !sshd.installSudo() || !sshd.addStubUnit(QStringLiteral("dovrel.service"), true)
        || !sshd.addStubUnit(QStringLiteral("wifi.service"), true)) {
        std::fprintf(stderr, "the robot's sshd did not start: %s\n", qPrintable(sshd.error()));
        return 1;
    }
    // The folder and type file are in place, and handed to the login user, before the controller's
    // first read.
    QDir().mkpath(sshd.home() + QStringLiteral("/Dovrel"));
    QFile typeFile(sshd.home() + QStringLiteral("/Dovrel/.typerc"));
    if (!typeFile.open(QIODevice::WriteOnly) || typeFile.write("MACHINE_TYPE='DOVREL_H1'\n") < 0)
        return 1;
    typeFile.close();
    sshd.giveToUser(sshd.home() + QStringLiteral("/Dovrel"));
    sshd.giveToUser(typeFile.fileName());

    QTemporaryDir work;
    DovrelSystemController controller;
    controller.setHost(sshd.host());
    controller.setUsername(sshd.user());
    controller.setPassword(sshd.password());
    // Host keys are kept in the temporary folder. It is declared before the controller and so is
    // destroyed after it.
    controller.setPortAndConnector(sshd.port(), std::make_shared<ClientSshConnector>(std::make_shared<SshKnownHosts>(
                                                    work.filePath(QStringLiteral("known_hosts.json")))));
    controller.refresh();
    // The first run picks its direction from the state read here, so the loop cannot start without
    // it.
    if (!spinUntil([&] { return controller.hasInfo(); }, 30000)) {
        std::fprintf(stderr, "the first read failed: %s\n", qPrintable(controller.errorText()));
        return 1;
    }
    std::vector<double> times;
    std::vector<double> switched;
    for (int run = 0; run < runs; ++run) {
        const bool on = !controller.mainServiceActive();
        QElapsedTimer timer;
        timer.start();
        controller.serviceAction(QStringLiteral("dovrel.service"), on ? QStringLiteral("start") : QStringLiteral("stop"));
        // Ends at the first notice or when the controller is no longer busy, whichever comes
        // first. The refresh may still be running at this point.
        if (!spinUntil([&] { return controller.notice().has_value() || !controller.busy(); }, 30000))
            return 1;
        switched.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Being idle is not enough: the state on show must also be the one requested, without an
        // error text.
        if (!spinUntil([&] { return !controller.busy() && controller.mainServiceActive() == on; }, 30000)
            || !controller.errorText().isEmpty()) {
            std::fprintf(stderr, "run %d did not show the switched state: %s\n", run, qPrintable(controller.errorText()));
            return 1;
        }
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const double middle = median(times);
    std::printf("median from the switch to its command's end: %.1f ms\n", median(switched));
    std::printf("median from the switch to the refreshed state: %.1f ms over %d runs (pause 2000 ms)\n", middle, runs);
    // The settling pause is part of the measured time. A median of 2300 ms gives 1.150, which is
    // the pause plus 15 percent for the commands and the reading.
    std::printf("ratio %.3f\n", middle / 2000.0);
    return 0;
}
