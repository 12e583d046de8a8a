#pragma once

#include <QStringList>
#include <qcoro/qcorotask.h>

// Reads and decodes the application assets among the pictures off the UI thread, so the
// first frames of My Devices find them in the file cache. Web pictures are left to the
// views (nothing is fetched before the page shows). Never fails.
QCoro::Task<> warmHubPictures(QStringList pictures);
