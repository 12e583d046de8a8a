#include "network/resource_course_home.h"

QUrl resourceCourseHome()
{
    static const QUrl home(QStringLiteral("https://course.orvexdeck.example/course.html"));
    return home;
}
