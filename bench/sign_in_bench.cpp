// Sign-in responsiveness: the time from pressing "登录" on the real sign-in screen to
// the first frame of the hub, against the account service's own answer time measured
// in the same run by a direct sign-in request. The difference is what the screen, the
// stored-login save and the page change add.
#include "bench_median.h"
#include "support/sign_in_app_rig.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextStream>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <vector>

using namespace sign_in_rig;

namespace {

double serviceMilliseconds(FakeAccountService &service)
{
    AuthHttpClient client(service.baseUrl(), orvexApiHttpClient(service.baseUrl()), std::chrono::seconds(20));
    bool done = false;
    QElapsedTimer timer;
    auto run = [&]() -> QCoro::Task<> {
        timer.start();
        auto login = client.login(QStringLiteral("ada"), QStringLiteral("pa55-word"));
        co_await std::move(login);
        done = true;
    };
    auto task = run();
    spinUntil([&] { return done; }, 20000);
    return timer.nsecsElapsed() / 1e6;
}

double screenMilliseconds()
{
    SignInApp app;
    app.waitFor(QStringLiteral("login-primary-button"));
    QTest::qWait(600); // entrances finished
    app.type(QStringLiteral("login-account-field-input"), QStringLiteral("ada"));
    app.type(QStringLiteral("login-password-field-input"), QStringLiteral("pa55-word"));
    QQuickItem *button = app.waitFor(QStringLiteral("login-primary-button"));
    bool hubFramed = false;
    QObject::connect(&app.window, &QQuickWindow::frameSwapped, &app.window, [&] {
        if (app.state->signedIn() && shownNamed(app.root.get(), QStringLiteral("orvexdeck-main-screen")))
            hubFramed = true;
    });
    QElapsedTimer timer;
    timer.start();
    app.click(button);
    spinUntil([&] {
        app.window.update();
        return hubFramed;
    }, 20000);
    return hubFramed ? timer.nsecsElapsed() / 1e6 : 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    QTextStream out(stdout);
    constexpr int kRuns = 7;
    std::vector<double> service;
    std::vector<double> screen;
    for (int i = 0; i < kRuns; ++i) {
        FakeAccountService peer;
        FakeAccountService::User ada;
        ada.email = QStringLiteral("ada@orvexdeck.example");
        ada.username = QStringLiteral("ada");
        ada.password = QStringLiteral("pa55-word");
        peer.addUser(ada);
        service.push_back(serviceMilliseconds(peer));
        screen.push_back(screenMilliseconds());
    }
    const double serviceMs = median(service);
    const double screenMs = median(screen);
    const double overhead = screenMs - serviceMs;
    out << "sign-in press to hub frame: median " << screenMs << " ms over " << kRuns << " runs\n";
    out << "account service answer:     median " << serviceMs << " ms\n";
    out << "overhead beyond the service: " << overhead << " ms (bar: <= 300 ms) "
        << (overhead <= 300 ? "PASS" : "FAIL") << "\n";
    out << "ratio press-to-hub / service time: " << (serviceMs > 0 ? screenMs / serviceMs : 0) << Qt::endl;
    return overhead <= 300 ? 0 : 1;
}
