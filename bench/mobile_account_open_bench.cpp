// The phone's account page opening signed in, in a 390 x 844 window over the loopback
// account service whose answers each take 300 ms more (a service on the network): the
// time from pushing the page until a frame showing both the fetched user and the fetched
// picture has been presented, against the slower of the two requests measured alone
// through the same client in the same run (medians of 9). The page asks for both side by
// side, so opening costs little more than the slower request (bar <= 1.3); one after the
// other would be about 2.
#include "bench_median.h"
#include "mobile/mobile_account_scene.h"
#include "support/await_task.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickWindow>

#include <cstdio>
#include <vector>

using mobile_account_scene::AccountRig;
using mobile_account_scene::adaRecord;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    constexpr int kRuns = 9;

    AccountRig rig(true);
    rig.held.delay = std::chrono::milliseconds(300);
    QVariantMap known = adaRecord();
    known.insert(QStringLiteral("username"), QStringLiteral("ada-before"));

    int frames = 0;
    // Counted on this thread: the render loop may present frames from a thread of its own.
    QObject::connect(&rig.scene.window(), &QQuickWindow::frameSwapped, &rig.scene.window(), [&] { ++frames; },
                     Qt::QueuedConnection);

    std::vector<double> userAlone, avatarAlone, opening;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer clock;
        clock.start();
        awaitTask(rig.held.currentUser(rig.adaToken));
        userAlone.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
        awaitTask(rig.held.getAvatar(rig.adaToken));
        avatarAlone.push_back(clock.nsecsElapsed() / 1e6);

        clock.restart();
        QMetaObject::invokeMethod(rig.root(), "openAccount", Q_ARG(QVariant, rig.adaToken), Q_ARG(QVariant, known));
        const bool fetched = spinUntil(
            [&] {
                QQuickItem *avatar = rig.scene.shown(QStringLiteral("mobile-account-avatar"));
                return avatar && avatar->property("showsPicture").toBool() && rig.texts().contains(QStringLiteral("ada"));
            },
            20000);
        // Shown means on the screen: the next frame presented after both arrived.
        const int framesBefore = frames;
        const bool shown = fetched && spinUntil([&] { return frames > framesBefore; }, 2000);
        opening.push_back(clock.nsecsElapsed() / 1e6);
        if (!shown) {
            std::fprintf(stderr, "the account page did not show the user and the picture\n");
            return 1;
        }
        QMetaObject::invokeMethod(rig.root(), "back");
        if (!rig.scene.waitGone(QStringLiteral("mobile-account-screen")))
            return 1;
        rig.scene.settle(300);
    }
    const double slower = std::max(median(userAlone), median(avatarAlone));
    const double open = median(opening);
    std::printf("user alone: %.1f ms, picture alone: %.1f ms, page until both shown: %.1f ms\n", median(userAlone),
                median(avatarAlone), open);
    std::printf("account page opening / slower request alone: %.3f (bar <= 1.3)\n", open / slower);
    return 0;
}
