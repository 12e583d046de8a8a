// The phone's 资料 tab at 390 x 844 on a 200-course catalogue from a loopback course
// site whose pictures arrive slowly (each sent in pieces over about a second) while the
// list is flung down and up again, 12 flings in each look. For each fling the longest
// wall time between two presented frames (on a display, Xvfb under `./dev bench`) is
// the application's longest frame of that fling; the median of those over the flings,
// in the slower look, against one 16.7 ms frame of a 60 Hz screen (bar <= 1.5).
#include "bench_median.h"
#include "bench_ui_frame_times.h"
#include "longest_frame_gap.h"

#include "fixtures/http/loopback_http_server.h"
#include "mobile/mobile_course_catalogue_page.h"
#include "support/scoped_environment.h"
#include "support/sign_in_app_rig.h"
#include "support/test_pictures.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace sign_in_rig;

namespace {

constexpr int kCourses = 200;
constexpr int kFlings = 12;

void serveCatalogue(LoopbackHttpServer &site)
{
    LoopbackHttpServer::Response page;
    page.contentType = "text/html; charset=utf-8";
    page.body = courseCataloguePage(kCourses, [](int i) { return QStringLiteral("/pictures/%1.png").arg(i); });
    site.route(QStringLiteral("/course.html"), page);
    for (int i = 0; i < kCourses; ++i) {
        LoopbackHttpServer::Response picture;
        picture.contentType = "image/png";
        picture.body = pngPicture(480, 360, QColor::fromHsv((i * 37) % 360, 160, 220));
        picture.chunkSize = int(picture.body.size() / 4 + 1);
        picture.chunkInterval = std::chrono::milliseconds(250);
        site.route(QStringLiteral("/pictures/%1.png").arg(i), picture);
    }
}

// The longest frame of each fling, in milliseconds; empty when the catalogue did not show.
std::vector<double> longestFramePerFling(OrvexTargetPlatform platform)
{
    PhoneMode phone;
    phone.platform = platform;
    SignInApp screen(phone);
    screen.click(screen.waitFor(QStringLiteral("mobile-auth-offline")));
    if (!screen.waitFor(QStringLiteral("mobile-home")))
        return {};
    screen.click(screen.waitFor(platform == OrvexTargetPlatform::IOS ? QStringLiteral("ios-tab-3")
                                                                     : QStringLiteral("android-tab-3")));
    if (!screen.waitFor(QStringLiteral("mobile-resource-card-0-0")))
        return {};
    QQuickItem *list = screen.waitFor(QStringLiteral("mobile-resources-list"));
    QTest::qWait(600);

    std::vector<double> longest;
    LongestFrameGap frames(screen.window);
    for (int i = 0; i < kFlings; ++i) {
        frames.restart();
        // Four flings down through the catalogue, then two back up, and again.
        const double velocity = (i % 6) < 4 ? -5000 : 8000;
        QMetaObject::invokeMethod(list, "flick", Q_ARG(qreal, 0), Q_ARG(qreal, velocity));
        QTest::qWait(900);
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

    double worst = 0;
    for (const auto platform : {OrvexTargetPlatform::IOS, OrvexTargetPlatform::Android}) {
        const char *look = platform == OrvexTargetPlatform::IOS ? "iOS" : "Android";
        // A fresh site for each look, so its pictures arrive again.
        LoopbackHttpServer site;
        serveCatalogue(site);
        ScopedEnvironment environment;
        environment.set("ORVEXDECK_COURSE_BASE_URL", site.url(QStringLiteral("/")).toString().toUtf8());
        const std::vector<double> longest = longestFramePerFling(platform);
        if (longest.size() != std::size_t(kFlings)) {
            std::fprintf(stderr, "the %s-look resources tab did not show its catalogue\n", look);
            return 1;
        }
        const double middle = median(longest);
        worst = std::max(worst, middle);
        int requested = 0;
        for (int i = 0; i < kCourses; ++i)
            requested += site.requestCount(QStringLiteral("/pictures/%1.png").arg(i)) > 0 ? 1 : 0;
        std::printf("%s look, %d flings through %d courses at 390 x 844 (%d pictures requested): longest frame per "
                    "fling median %.2f ms, p90 %.2f ms, max %.2f ms\n",
                    look, kFlings, kCourses, requested, middle, bench_ui_frame_times::percentile(longest, 90),
                    bench_ui_frame_times::percentile(longest, 100));
    }
    std::printf("ratio (longest frame per fling, median, slower look / 16.7 ms frame, bar <= 1.5): %.3f\n",
                worst / bench_ui_frame_times::kFrameMs);
    return 0;
}
