#pragma once

#include <QByteArray>
#include <QString>

// The 16-byte answer to a VNC authentication challenge: the challenge encrypted with
// single DES (two blocks, ECB) under the password's first 8 ASCII bytes, zero-padded,
// each byte's bit order reversed as the RFB standard requires. Throws
// RfbConnectionException for a password that is not ASCII or a challenge that is not
// 16 bytes.
QByteArray vncAuthResponse(const QByteArray &challenge, const QString &password);
