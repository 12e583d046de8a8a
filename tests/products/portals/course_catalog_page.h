#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <stdexcept>

// The saved course catalogue page the portal tests read.
inline QByteArray catalogPage()
{
    QFile file(QStringLiteral(ORVEXDECK_PORTAL_PAGES "/course_catalog.html"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the catalogue page fixture is missing");
    return file.readAll();
}
