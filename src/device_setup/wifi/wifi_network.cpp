/*
 * Determines the host platform at compile time, names the exception types and checks a join
 * request before it is used.
 */
#include "device_setup/wifi/wifi_network.h"

// A build with none of the three macros gets other, for which the connector throws and the scanner
// finds no Wi-Fi networks.
WifiSystemPlatform currentWifiSystemPlatform()
{
#if defined(Q_OS_MACOS)
    return WifiSystemPlatform::macOS;
#elif defined(Q_OS_WIN)
    return WifiSystemPlatform::windows;
#elif defined(Q_OS_LINUX)
    return WifiSystemPlatform::linux;
#else
    return WifiSystemPlatform::other;
#endif
}

QString WifiConnectionException::className() const { return QStringLiteral("WifiConnectionException"); }

QString WifiCommandTimeoutException::className() const { return QStringLiteral("WifiCommandTimeoutException"); }

void WifiConnectionRequest::validate() const
{
    // Trimming serves the test only; the name itself is passed on unchanged.
    if (ssid.trimmed().isEmpty())
        throw WifiConnectionException(QStringLiteral("请选择要连接的 Wi-Fi。"));
    if (secure && !hasPassword())
        throw WifiConnectionException(QStringLiteral("请输入 Wi-Fi 密码后再连接。"));
}
