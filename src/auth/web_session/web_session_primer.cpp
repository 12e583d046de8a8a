/*
 * Opens two addresses one after the other in a hidden page made by a plugin. The hand-off text is
 * checked first, so nothing is loaded for an unusable one; then the factory and the page are
 * obtained, and the second load starts only if the first succeeded. Each load is a race between
 * the page's signal and a timer.
 */
#include "auth/web_session/web_session_primer.h"

#include "auth/web_session/hidden_web_page_factory.h"
#include "common/signal_await.h"
#include "network/resource_course_home.h"

#include <QCoreApplication>
#include <QDir>
#include <QPluginLoader>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

std::optional<QUrl> webSessionHandoffTarget(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    // Strict mode makes malformed text invalid where the default mode would try to repair it.
    const QUrl url(text->trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(u"https", Qt::CaseInsensitive) != 0 || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QUrl courseSiteSignInCheck(const QUrl &courseSite)
{
    QUrl check;
    check.setScheme(courseSite.scheme());
    check.setHost(courseSite.host());
    // A site without an explicit port gives -1, which setPort takes as no port.
    check.setPort(courseSite.port());
    check.setPath(QStringLiteral("/auth/cas/passive"));
    QUrlQuery query;
    // Encoded beforehand to "%2Frobots.txt", since QUrlQuery would leave the slash as it is.
    query.addQueryItem(QStringLiteral("ref"), QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("/robots.txt"))));
    check.setQuery(query);
    return check;
}

HiddenWebPageFactory *hiddenWebPageFactory()
{
    // The static keeps the first result, null included: a failed load is not tried again until the
    // next start.
    static HiddenWebPageFactory *factory = [] () -> HiddenWebPageFactory * {
        const QString path = QDir(QCoreApplication::applicationDirPath())
                                 .filePath(QStringLiteral("../lib/orvexdeck/liborvex_web_session.so"));
        auto *loader = new QPluginLoader(path, QCoreApplication::instance());
        QObject *instance = loader->instance();
        return instance ? qobject_cast<HiddenWebPageFactory *>(instance) : nullptr;
    }();
    return factory;
}

namespace {

// One page load: the first of "finished" and the time-out counts.
QCoro::Task<bool> loadPage(HiddenWebPage *page, QUrl url, std::chrono::milliseconds timeout)
{
    auto outcome = std::make_shared<std::optional<bool>>();
    // It is also the connection's context, so the connection ends with this coroutine and the
    // page's next load cannot reach a destroyed timer.
    QTimer timer;
    timer.setSingleShot(true);
    // A finished load fires the timer at once; otherwise it fires at the time-out.
    QObject::connect(page, &HiddenWebPage::loadFinished, &timer, [outcome, &timer](bool ok) {
        if (!*outcome)
            *outcome = ok;
        timer.start(0);
    });
    page->load(url);
    // The page may report its end inside load(); waiting is then skipped.
    if (!*outcome) {
        timer.start(timeout);
        co_await nextSignal(&timer, &QTimer::timeout);
    }
    // No outcome by now means the time-out came first, which counts as a failed load.
    co_return outcome->value_or(false);
}

} // namespace

QCoro::Task<bool> primeWebSession(std::optional<QString> webSessionUrl, QUrl courseSite,
                                  std::chrono::milliseconds pageTimeout, HiddenWebPageFactory *factory)
{
    const std::optional<QUrl> target = webSessionHandoffTarget(webSessionUrl);
    if (!target)
        co_return false;
    if (!factory)
        factory = hiddenWebPageFactory();
    if (!factory)
        co_return false;
    // Without a parent the page belongs to this coroutine alone and goes when it ends, on any
    // return.
    std::unique_ptr<HiddenWebPage> page(factory->createHiddenPage(nullptr));
    if (!page)
        co_return false;
    auto handoff = loadPage(page.get(), *target, pageTimeout);
    const bool handedOff = co_await std::move(handoff);
    if (!handedOff)
        co_return false;
    auto check = loadPage(page.get(), courseSiteSignInCheck(courseSite), pageTimeout);
    const bool checked = co_await std::move(check);
    co_return checked;
}

void startWebSessionPriming(std::optional<QString> webSessionUrl)
{
    // Only an https hand-off address loads anything; skip the engine otherwise.
    if (!webSessionHandoffTarget(webSessionUrl))
        return;
    // Captures nothing: the address is a parameter and so lives in the coroutine's frame after
    // this function has returned.
    auto run = [](std::optional<QString> url) -> QCoro::Task<> {
        auto prime = primeWebSession(std::move(url), resourceCourseHome());
        co_await std::move(prime);
    };
    // The task is dropped on purpose; a QCoro coroutine starts at once and runs on without it.
    run(std::move(webSessionUrl));
}
