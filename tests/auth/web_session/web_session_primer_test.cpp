/*
 * Tests the priming of a web session, in which a hand-off page is loaded first and then a sign-in
 * check on the course site. The two functions that work out those addresses are checked alone. The
 * loading order and the stop at the first failure are then driven by ScriptedFactory, whose pages
 * answer from a list and record what they were asked to load. The last test uses the real web
 * engine against a small HTTPS server running inside the test process.
 */
#include "auth/web_session/hidden_web_page_factory.h"
#include "auth/web_session/web_session_primer.h"

#include "support/await_task.h"

#include <QCoreApplication>
#include <QFile>
#include <QOpenGLContext>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The web engine renders through the application's shared OpenGL context, which Qt
// creates only when asked before the application object exists (as the host does).
const bool sharedOpenGlContextRequested = [] {
    // Initialising a namespace-scope variable runs this lambda ahead of main(), and so before an
    // application object made there. The returned value only gives the variable something to hold.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

TEST(WebSessionPrimer, HandoffTargetTakesOnlyHttpsWithAHost)
{
    struct Case {
        std::optional<QString> text;
        std::optional<QString> target;
    };
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt},
        {QStringLiteral(""), std::nullopt},
        {QStringLiteral("  https://account.orvexdeck.example/web/session?t=abc  "),
         QStringLiteral("https://account.orvexdeck.example/web/session?t=abc")},
        {QStringLiteral("HTTPS://account.orvexdeck.example/x"), QStringLiteral("https://account.orvexdeck.example/x")},
        {QStringLiteral("http://account.orvexdeck.example/web/session"), std::nullopt},
        {QStringLiteral("https:///no-host"), std::nullopt},
        {QStringLiteral("javascript:alert(1)"), std::nullopt},
        {QStringLiteral("not a url at all"), std::nullopt},
    };
    for (const auto &c : cases) {
        const auto target = webSessionHandoffTarget(c.text);
        // Has to stop the test on a mismatch, because *c.target below is read only on the strength
        // of target having a value.
        ASSERT_EQ(target.has_value(), c.target.has_value()) << c.text.value_or("none").toStdString();
        if (target)
            EXPECT_EQ(target->toString(), *c.target);
    }
}

TEST(WebSessionPrimer, SignInCheckKeepsSchemeHostAndPort)
{
    // The path, query and fragment are all replaced. The %2F is an encoded slash, so ref carries
    // /robots.txt. Unlike the hand-off address, plain http is accepted here, as the next case
    // shows.
    EXPECT_EQ(courseSiteSignInCheck(QUrl(QStringLiteral("https://course.orvexdeck.example/course.html?x=1#top"))).toString(),
              QStringLiteral("https://course.orvexdeck.example/auth/cas/passive?ref=%2Frobots.txt"));
    EXPECT_EQ(courseSiteSignInCheck(QUrl(QStringLiteral("http://127.0.0.1:8443/course.html"))).toString(),
              QStringLiteral("http://127.0.0.1:8443/auth/cas/passive?ref=%2Frobots.txt"));
}

// Pages that answer each load from a script: finished ok, failed, or never.
class ScriptedPage : public HiddenWebPage {
public:
    // Silent never emits loadFinished, so only the caller's time-out can end the wait.
    enum class Answer { Loaded, Failed, Silent };
    // The answers are the page's own copy, but loaded refers to the caller's list, which must
    // outlive the page.
    ScriptedPage(QObject *parent, std::vector<Answer> answers, std::vector<QUrl> &loaded)
        : HiddenWebPage(parent), answers_(std::move(answers)), loaded_(loaded) {}
    void load(const QUrl &url) override
    {
        loaded_.push_back(url);
        // The address is already recorded, so size() - 1 is the index of this load. With answers
        // {Loaded, Failed}, the second load makes the size 2 and takes answers_[1], Failed; a
        // third would be Silent. The count covers all pages that share the list.
        const Answer answer = loaded_.size() <= answers_.size() ? answers_[loaded_.size() - 1] : Answer::Silent;
        // The timer makes the signal arrive from the event loop after load() has returned. With
        // this as its context, it is dropped if the page is deleted first.
        if (answer != Answer::Silent)
            QTimer::singleShot(5, this, [this, answer] { Q_EMIT loadFinished(answer == Answer::Loaded); });
    }

private:
    std::vector<Answer> answers_;
    std::vector<QUrl> &loaded_;
};

class ScriptedFactory : public HiddenWebPageFactory {
public:
    // Set this before a page is created, since each page copies it at that moment.
    std::vector<ScriptedPage::Answer> answers;
    std::vector<QUrl> loaded;
    HiddenWebPage *createHiddenPage(QObject *parent) override { return new ScriptedPage(parent, answers, loaded); }
};

TEST(WebSessionPrimer, LoadsHandoffThenSignInCheckAndStopsAtTheFirstFailure)
{
    using A = ScriptedPage::Answer;
    const QString handoff = QStringLiteral("https://account.orvexdeck.example/web/session?t=1");
    const QUrl course(QStringLiteral("https://course.orvexdeck.example/course.html"));
    struct Case {
        std::vector<A> answers;
        bool primed;
        size_t loads;
    };
    // A failed or silent first page must leave the sign-in check unloaded, hence a single load in
    // those rows.
    const std::vector<Case> cases = {
        {{A::Loaded, A::Loaded}, true, 2},
        {{A::Failed}, false, 1},
        {{A::Loaded, A::Failed}, false, 2},
        {{A::Silent}, false, 1},          // the page time-out answers no
        {{A::Loaded, A::Silent}, false, 2},
    };
    for (const auto &c : cases) {
        ScriptedFactory factory;
        factory.answers = c.answers;
        EXPECT_EQ(awaitTask(primeWebSession(handoff, course, 200ms, &factory)), c.primed);
        ASSERT_EQ(factory.loaded.size(), c.loads);
        EXPECT_EQ(factory.loaded[0].toString(), handoff);
        if (c.loads > 1)
            EXPECT_EQ(factory.loaded[1], courseSiteSignInCheck(course));
    }
    // An http address or no address at all must give false without a page load.
    ScriptedFactory untouched;
    EXPECT_FALSE(awaitTask(primeWebSession(QStringLiteral("http://account.orvexdeck.example/x"), course, 200ms, &untouched)));
    EXPECT_FALSE(awaitTask(primeWebSession(std::nullopt, course, 200ms, &untouched)));
    EXPECT_TRUE(untouched.loaded.empty());
}

// A loopback HTTPS site answering every GET with a small page and recording the paths.
class LoopbackHttpsSite : public QObject {
public:
    QStringList paths;
    LoopbackHttpsSite()
    {
        QFile cert(QStringLiteral(ACCOUNT_SERVICE_FIXTURE_DIR "/loopback_tls.crt"));
        QFile key(QStringLiteral(ACCOUNT_SERVICE_FIXTURE_DIR "/loopback_tls.key"));
        cert.open(QIODevice::ReadOnly);
        key.open(QIODevice::ReadOnly);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(cert.readAll()));
        tls.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa));
        // As the server side of TLS, this asks the connecting browser for no certificate.
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        server_.setSslConfiguration(tls);
        connect(&server_, &QTcpServer::pendingConnectionAvailable, this, [this] {
            // Several connections may be queued by the time the signal is handled, so the loop
            // takes them until none is left.
            while (auto *socket = server_.nextPendingConnection())
                connect(socket, &QIODevice::readyRead, socket, [this, socket] { answer(socket); });
        });
        // Port 0 lets the system pick a free port, which url() then reads back, so url() is of use
        // only after this call.
        server_.listen(QHostAddress::LocalHost, 0);
    }
    // The path is filled in last, so percent escapes inside it are not taken for placeholders by a
    // later arg().
    QString url(const QString &path) const { return QStringLiteral("https://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path); }

private:
    void answer(QTcpSocket *socket)
    {
        const QByteArray request = socket->readAll();
        // For "GET /course.html HTTP/1.1" the parts are the method, the path with its query, and
        // the version, so first[1] is the path, still percent-encoded.
        const QList<QByteArray> first = request.left(request.indexOf("\r\n")).split(' ');
        if (first.size() >= 2)
            paths << QString::fromUtf8(first[1]);
        const QByteArray body = "<html><body>ok</body></html>";
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
        // Closes only after the pending bytes are written, so the reply above is not cut off.
        socket->disconnectFromHost();
    }
    QSslServer server_;
};

TEST(WebSessionPrimer, RealWebEngineLoadsBothPagesOfALoopbackSite)
{
    // Only this process accepts the loopback site's self-signed certificate.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--ignore-certificate-errors --disable-gpu");
    // Both are this build's own doing, not the machine's: a failure, never a skip.
    ASSERT_TRUE(hiddenWebPageFactory()) << "the web-engine module is not built next to this test";
    ASSERT_TRUE(QOpenGLContext::globalShareContext())
        << "the web engine needs the application's shared OpenGL context, which this test process has not";
    // The site lives on the test's own thread, so it can answer only while the event loop runs
    // during the wait below.
    LoopbackHttpsSite site;
    const bool primed = awaitTask(primeWebSession(site.url(QStringLiteral("/web/session?t=tok")),
                                                  QUrl(site.url(QStringLiteral("/course.html"))), 15s),
                                  60000);
    EXPECT_TRUE(primed);
    // Looks for the path instead of comparing the whole list, as a browser may ask for more, such
    // as an icon.
    EXPECT_TRUE(site.paths.contains(QStringLiteral("/web/session?t=tok"))) << site.paths.join(u' ').toStdString();
    // The course address given was /course.html, but only its scheme, host and port are used,
    // which brings the check back to this same server.
    EXPECT_TRUE(site.paths.contains(QStringLiteral("/auth/cas/passive?ref=%2Frobots.txt"))) << site.paths.join(u' ').toStdString();
}

} // namespace
