// Sign-in round trip through AuthHttpClient against the loopback account-service
// fake, as a ratio to a bare QNetworkAccessManager POST of the same request and
// answer in the same run. Prints the ratio as its last line.
#include "auth/client/auth_http_client.h"
#include "fake_account_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

constexpr int kRounds = 400;
// An odd count, so the sorted ratios have a true middle value.
constexpr int kBatches = 5;

// Runs the event loop until the predicate holds. It is tested before each pass, so a condition
// already met returns at once; there is no overall time limit.
template<typename Predicate>
void spin(Predicate done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

// Signs in one at a time, each login awaited before the next, to match the bare loop. The flag
// must outlive the coroutine, which sets it last.
QCoro::Task<> signInRounds(AuthHttpClient *client, int rounds, bool *finished)
{
    const QString account = QStringLiteral("ada");
    const QString password = QStringLiteral("pa55-word");
    for (int i = 0; i < rounds; ++i)
        co_await client->login(account, password);
    *finished = true;
}

qint64 timeClient(AuthHttpClient &client, int rounds)
{
    bool finished = false;
    QElapsedTimer timer;
    timer.start();
    // The returned task is dropped, as the coroutine starts at once and carries on from the event
    // loop; the flag alone tells when it has finished.
    signInRounds(&client, rounds, &finished);
    spin([&] { return finished; });
    return timer.nsecsElapsed();
}

qint64 timeBare(QNetworkAccessManager &http, const QUrl &url, const QByteArray &body, int rounds)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i) {
        QNetworkRequest request(url);
        request.setRawHeader("content-type", "application/json; charset=utf-8");
        QNetworkReply *reply = http.post(request, body);
        spin([&] { return reply->isFinished(); });
        // Takes the answer's body, so the baseline pays for reading it too.
        reply->readAll();
        reply->deleteLater();
    }
    return timer.nsecsElapsed();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    FakeAccountService service;
    service.setHealth(FakeAccountService::Health::Unified);
    FakeAccountService::User user;
    user.email = QStringLiteral("ada@orvexdeck.example");
    user.username = QStringLiteral("ada");
    // The username and password must match the literals in signInRounds and in the bare request's
    // body.
    user.password = QStringLiteral("pa55-word");
    service.addUser(user);

    const QUrl base = service.baseUrl();
    AuthHttpClient client(base, orvexApiHttpClient(base), std::chrono::seconds(20));
    QNetworkAccessManager bare;
    // Keeps a configured proxy out of the baseline's loopback requests.
    bare.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    QUrl loginUrl = base;
    loginUrl.setPath(QStringLiteral("/api/sso/login"));
    const QByteArray body = R"({"account":"ada","password":"pa55-word"})";

    // Warm both paths (connection, probe) before measuring.
    timeClient(client, 20);
    timeBare(bare, loginUrl, body, 20);

    std::vector<double> ratios;
    for (int batch = 0; batch < kBatches; ++batch) {
        const qint64 bareNs = timeBare(bare, loginUrl, body, kRounds);
        const qint64 clientNs = timeClient(client, kRounds);
        // Both sides run back to back in a batch, so a slow spell of the machine tends to affect
        // both. For example, 300 ms against 240 ms gives 1.25.
        ratios.push_back(double(clientNs) / double(bareNs));
        // The division by the rounds is in whole nanoseconds, and the one by 1000.0 turns them
        // into microseconds: 120,000,000 ns over 400 rounds prints 300.
        out << "batch " << batch << ": client " << clientNs / kRounds / 1000.0 << " us, bare "
            << bareNs / kRounds / 1000.0 << " us per sign-in" << Qt::endl;
        service.clearRequests();
    }
    std::sort(ratios.begin(), ratios.end());
    // Index 2 of the five sorted ratios, so one outlying batch cannot set the result.
    const double median = ratios[ratios.size() / 2];
    out << "sign-in round trip / bare QNetworkAccessManager request (median of " << kBatches
        << " batches, bar 1.5): " << QString::number(median, 'f', 3) << Qt::endl;
    return 0;
}
