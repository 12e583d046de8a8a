#pragma once

#include <QUrl>

// The course website's catalogue page ("/course.html" on the course site, which
// ORVEXDECK_COURSE_BASE_URL moves). The sign-in screen derives the course site's
// passive sign-in check from it; the resource portal reads and opens it.
QUrl resourceCourseHome();
