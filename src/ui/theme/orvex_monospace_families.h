#pragma once

#include <QStringList>

// The code and terminal font: Menlo first, then monospace faces found on other systems,
// the CJK and symbol fallbacks, and the system's generic families last.
QStringList orvexMonospaceFamilies();
