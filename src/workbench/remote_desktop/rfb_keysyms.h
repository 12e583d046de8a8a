#pragma once

#include <QList>
#include <QString>

// The X keysyms that type `text`: UTF-16 surrogate pairs are joined into one code
// point, any other code unit (a lone surrogate too) is taken as it is; code points
// below 256 are their own keysym, others 0x1000000 + the code point.
QList<quint32> rfbKeysymsForText(const QString &text);
