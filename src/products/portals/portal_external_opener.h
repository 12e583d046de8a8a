#pragma once

#include <QUrl>

#include <functional>

// Every address the portals hand to the system goes through one opener: the system's
// default handler (QDesktopServices) unless tests installed a recording one.
using PortalUrlOpener = std::function<bool(const QUrl &)>;

// Installs an opener for the whole process (an empty one restores the system's) and
// gives back the previous one.
PortalUrlOpener setPortalUrlOpener(PortalUrlOpener opener);

// Opens a web, mail or telephone address; anything else is refused. False when the
// system could not open it.
bool openPortalUrl(const QUrl &address);
