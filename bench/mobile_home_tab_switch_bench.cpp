// The phone home at 390 x 844 with its four tabs built and the explore tab loaded from a
// loopback forum: the selected tab changes every 400 ms, round the four tabs, 40 times
// in each look, and each change cross-fades for 250 ms. For each cross-fade the longest
// wall time between two presented frames (on a display, Xvfb under `./dev bench`) is
// the application's longest frame of that switch; the median of those over the
// switches, in the slower look, against one 16.7 ms frame of a 60 Hz screen (bar <= 2).
#include "bench_median.h"
#include "bench_ui_frame_times.h"
#include "longest_frame_gap.h"

#include "fixtures/http/loopback_http_server.h"
#include "support/scoped_environment.h"
#include "support/sign_in_app_rig.h"

#include "mobile/home/mobile_home_controller.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace sign_in_rig;

namespace {

constexpr int kSwitches = 40;

void serveForum(LoopbackHttpServer &forum)
{
    std::string topics;
    for (int i = 1; i <= 11; ++i)
        topics += (i > 1 ? "," : "") + std::string(R"({"id":)") + std::to_string(i) + R"(,"title":"话题 )" +
                  std::to_string(i) + R"(","slug":"t","posts_count":)" + std::to_string(i * 3) +
                  R"(,"category_id":1,"excerpt":"<p>一段摘要 &amp; 说明&hellip;</p>"})";
    LoopbackHttpServer::Response latest;
    latest.body = QByteArray::fromStdString(R"({"topic_list":{"topics":[)" + topics + "]}}");
    forum.route(QStringLiteral("/latest.json"), latest);
    LoopbackHttpServer::Response categories;
    categories.body = R"({"category_list":{"categories":[{"id":1,"name":"问答"}]}})";
    forum.route(QStringLiteral("/categories.json"), categories);
}

// The longest frame of each cross-fade, in milliseconds; empty when the home did not show.
std::vector<double> longestFramePerSwitch(OrvexTargetPlatform platform)
{
    PhoneMode phone;
    phone.platform = platform;
    SignInApp screen(phone);
    screen.click(screen.waitFor(QStringLiteral("mobile-auth-offline")));
    QQuickItem *home = screen.waitFor(QStringLiteral("mobile-home"));
    if (!home || !screen.waitFor(QStringLiteral("mobile-explore-item-10")))
        return {};
    auto *controller = home->property("controller").value<MobileHomeController *>();
    QTest::qWait(800);

    std::vector<double> longest;
    LongestFrameGap frames(screen.window);
    for (int i = 1; i <= kSwitches; ++i) {
        frames.restart();
        controller->selectTab(i % 4);
        // The fade's frames, then a pause so the next switch starts from rest.
        QTest::qWait(400);
        longest.push_back(frames.longestMs());
    }
    return longest;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    LoopbackHttpServer forum;
    serveForum(forum);
    ScopedEnvironment environment;
    environment.set("ORVEXDECK_FORUM_URL", forum.url(QStringLiteral("/")).toString().toUtf8());
    environment.set("ORVEXDECK_FEATURED_PICTURE_URL", forum.url(QStringLiteral("/none.png")).toString().toUtf8());

    double worst = 0;
    for (const auto platform : {OrvexTargetPlatform::IOS, OrvexTargetPlatform::Android}) {
        const char *look = platform == OrvexTargetPlatform::IOS ? "iOS" : "Android";
        const std::vector<double> longest = longestFramePerSwitch(platform);
        if (longest.size() != std::size_t(kSwitches)) {
            std::fprintf(stderr, "the %s-look home did not show its loaded explore tab\n", look);
            return 1;
        }
        const double middle = median(longest);
        worst = std::max(worst, middle);
        std::printf("%s look, %d tab switches at 390 x 844: longest frame per cross-fade median %.2f ms, "
                    "p90 %.2f ms, max %.2f ms\n",
                    look, kSwitches, middle, bench_ui_frame_times::percentile(longest, 90),
                    bench_ui_frame_times::percentile(longest, 100));
    }
    std::printf("ratio (longest frame per cross-fade, median, slower look / 16.7 ms frame, bar <= 2): %.3f\n",
                worst / bench_ui_frame_times::kFrameMs);
    return 0;
}
