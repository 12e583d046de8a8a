// Slider bursts on the arm's controller against the scripted gateway on loopback: from the
// last setJoint of a burst (three moves 30 ms apart) to the command's arrival at the
// gateway, median of 200 bursts, printed as a ratio to the 120 ms debounce (bar <= 1.1).
#include "bench_median.h"

#include "fixtures/brevian_gateway/fake_brevian_gateway.h"

#include "brevian/brevian_controller.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QTest>

#include <cstdio>
#include <ctime>

namespace {

// The clock Python's time.monotonic() reads, so both sides of the loopback agree.
double monotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int bursts = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 200;
    FakeBrevianGateway gateway;
    if (!gateway.start()) {
        std::fprintf(stderr, "the gateway did not start\n");
        return 1;
    }
    auto *http = new QNetworkAccessManager();
    BrevianController controller(BrevianGateway(QUrl(gateway.baseUrl()), http), http);
    if (!spinUntil([&] { return controller.connected(); })) {
        std::fprintf(stderr, "the controller did not connect\n");
        return 1;
    }
    std::vector<double> delays;
    for (int burst = 0; burst < bursts; ++burst) {
        const int sent = int(gateway.requests(QStringLiteral("/command")).size());
        double lastMove = 0;
        for (int step = 0; step < 3; ++step) {
            if (step > 0)
                QTest::qWait(30);
            controller.setJoint(BrevianJoint::joint1, 300 + (burst * 3 + step) % 400);
            lastMove = monotonicSeconds();
        }
        if (!spinUntil([&] { return gateway.requests(QStringLiteral("/command")).size() > sent; }, 5000)) {
            std::fprintf(stderr, "burst %d sent no command\n", burst);
            return 1;
        }
        const double arrived = gateway.requests(QStringLiteral("/command")).last().value("at").toDouble();
        delays.push_back((arrived - lastMove) * 1000.0);
        QTest::qWait(20);
    }
    controller.dispose();
    const double middle = median(delays);
    std::printf("median from the last move to the command's arrival: %.1f ms over %d bursts (debounce 120 ms)\n",
                middle, bursts);
    std::printf("ratio %.3f\n", middle / 120.0);
    return 0;
}
