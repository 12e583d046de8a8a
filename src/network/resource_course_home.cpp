#include "network/resource_course_home.h"

#include "common/environment.h"

QUrl resourceCourseHome()
{
    QUrl home(QStringLiteral("https://course.orvexdeck.example"));
    // The course site can be moved (a staging site, or a loopback site under tests);
    // only its scheme, host and port are taken, the catalogue page keeps its path.
    if (const auto configured = OrvexEnvironment::nonBlank("ORVEXDECK_COURSE_BASE_URL")) {
        const QUrl base(*configured);
        if (base.isValid() && !base.host().isEmpty())
            home = base;
    }
    home.setPath(QStringLiteral("/course.html"));
    home.setQuery(QString());
    home.setFragment(QString());
    home.setUserInfo(QString());
    return home;
}
