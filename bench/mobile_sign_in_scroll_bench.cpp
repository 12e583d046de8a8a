// The phone's sign-in in the iOS look at 390 x 844, its glass panel scrolled over the
// background picture: the panel's scroller moves one step a frame, 300 px up and down in
// a sine sweep for 600 frames, and every frame re-blurs the picture behind the panel.
// The wall time between consecutive presented frames (on a display, Xvfb under
// `./dev bench`), the median against one 16.7 ms frame of a 60 Hz screen (bar <= 1): the
// scroll keeps pace with the screen when each frame, blur included, fits in one.
#include "bench_median.h"
#include "bench_ui_frame_times.h"
#include "support/sign_in_app_rig.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cmath>
#include <cstdio>
#include <vector>

using namespace sign_in_rig;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    constexpr int kFrames = 600;

    PhoneMode phone;
    phone.platform = OrvexTargetPlatform::IOS;
    SignInApp screen(phone);
    QQuickItem *scroller = screen.waitFor(QStringLiteral("mobile-auth-scroller"));
    if (!scroller || !screen.waitFor(QStringLiteral("mobile-glass-blur"))) {
        std::fprintf(stderr, "the sign-in panel did not show\n");
        return 1;
    }
    QTest::qWait(800); // the picture has loaded and the fades have settled

    std::vector<double> frames;
    frames.reserve(kFrames);
    int step = 0;
    QElapsedTimer clock;
    double last = -1;
    QObject::connect(&screen.window, &QQuickWindow::frameSwapped, &screen.window, [&] {
        const double now = clock.nsecsElapsed() / 1e6;
        if (last >= 0)
            frames.push_back(now - last);
        last = now;
        if (step >= kFrames)
            return;
        ++step;
        // The scroller is moved as a drag moves it, past its ends too.
        scroller->setProperty("contentY", 300.0 * std::sin(step * 2 * M_PI / 120.0));
        screen.window.update();
    });
    clock.start();
    screen.window.update();
    if (!spinUntil([&] { return int(frames.size()) >= kFrames; }, 120000)) {
        std::fprintf(stderr, "only %zu frames were presented\n", frames.size());
        return 1;
    }
    const double middle = median(frames);
    std::printf("iOS-look sign-in at 390 x 844, glass panel scrolled over the picture, %d frames: "
                "median %.2f ms, p90 %.2f ms between presented frames\n",
                kFrames, middle, bench_ui_frame_times::percentile(frames, 90));
    std::printf("ratio (median frame / 16.7 ms frame, bar <= 1): %.3f\n", middle / bench_ui_frame_times::kFrameMs);
    return 0;
}
