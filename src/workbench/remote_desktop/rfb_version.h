#pragma once

#include <QByteArray>

// The protocol version a server announces in its 12-byte greeting, as major × 1000 +
// minor ("RFB 003.008\n" gives 3008). A greeting that is not ASCII or holds no
// "RFB ddd.ddd" gives 3003, the oldest version.
int parseRfbVersion(const QByteArray &greeting);
