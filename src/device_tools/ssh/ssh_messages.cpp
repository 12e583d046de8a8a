#include "device_tools/ssh/ssh_messages.h"

#include <cmath>

namespace SshMessages {

namespace {
bool isRefusal(const QString &text)
{
    return text.contains(u"connection refused") || text.contains(u"errno = 61");
}
bool isTimeout(const QString &text) { return text.contains(u"timed out") || text.contains(u"timeout"); }
} // namespace

QString connectMessageFor(const QString &failureText)
{
    const QString text = failureText.toLower();
    if (isRefusal(text))
        return kRefused;
    if (isTimeout(text))
        return kTimeout;
    if (text.contains(u"auth") || text.contains(u"password") || text.contains(u"permission denied"))
        return kLoginFailed;
    return kConnectFailed;
}

QString socketMessageFor(const QString &failureText)
{
    const QString text = failureText.toLower();
    if (isRefusal(text))
        return kRefused;
    if (isTimeout(text))
        return kTimeout;
    return kConnectFailed;
}

QString sizeNotation(qint64 bytes)
{
    // Halves round upwards, as floor(x + 0.5) does for these non-negative quotients.
    const auto rounded = [](double value, int decimals) {
        const double scale = std::pow(10.0, decimals);
        return std::floor(value * scale + 0.5) / scale;
    };
    constexpr qint64 kGiB = 1073741824;
    constexpr qint64 kMiB = 1048576;
    if (bytes >= kGiB)
        return QString::number(rounded(double(bytes) / kGiB, 1), 'f', 1) + QStringLiteral(" GB");
    if (bytes >= kMiB)
        return QString::number(rounded(double(bytes) / kMiB, 0), 'f', 0) + QStringLiteral(" MB");
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    return QString::number(rounded(double(bytes) / 1024, 0), 'f', 0) + QStringLiteral(" KB");
}

} // namespace SshMessages
