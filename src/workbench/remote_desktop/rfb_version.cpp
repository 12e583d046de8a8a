/*
 * Turns a server greeting into one comparable version number.
 */
#include "workbench/remote_desktop/rfb_version.h"

#include <QRegularExpression>
#include <QString>

int parseRfbVersion(const QByteArray &greeting)
{
    constexpr int oldest = 3003;
    // The pattern is not anchored, so without this check a greeting with non-ASCII bytes around a
    // well-formed version would still match.
    for (const char byte : greeting)
        if (static_cast<unsigned char>(byte) > 0x7F)
            return oldest;
    static const QRegularExpression pattern(QStringLiteral("RFB (\\d{3})\\.(\\d{3})"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(greeting));
    if (!match.hasMatch())
        return oldest;
    return match.captured(1).toInt() * 1000 + match.captured(2).toInt();
}
