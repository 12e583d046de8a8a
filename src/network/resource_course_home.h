#pragma once

#include <QUrl>

// The course website's home page. The sign-in screen derives the course site's
// passive sign-in check from it; the resource portal opens it.
QUrl resourceCourseHome();
