#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// A course catalogue page as the course site serves it: one category, "116" 全栈ROS专区,
// with one group of `count` courses ("/course-detail/<n>.html", titled "课程 <n>"), the
// picture of course i at `picture(i)` (empty: none).
inline QByteArray courseCataloguePage(int count, const std::function<QString(int)> &picture)
{
    QByteArray page = "<html><body><ul><li class=\"product-center-navlist-item\" data-index=\"116\">全栈ROS专区</li></ul>"
                      "<div class=\"product-center-navlistData-wrap\"><div class=\"product-center-sensor-rightTabList\">"
                      "<h2>ROS 机器人</h2>";
    for (int i = 0; i < count; ++i)
        page += QStringLiteral("<a href=\"/course-detail/%1.html\"><img src=\"%2\"><p>课程 %1</p></a>")
                    .arg(i + 1)
                    .arg(picture(i))
                    .toUtf8();
    return page + "</div></div></body></html>";
}
