#include "device_setup/wifi/wifi_windows_profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

QString escapeWifiProfileXml(const QString &text)
{
    QString escaped = text;
    escaped.replace(u'&', QStringLiteral("&amp;"));
    escaped.replace(u'<', QStringLiteral("&lt;"));
    escaped.replace(u'>', QStringLiteral("&gt;"));
    escaped.replace(u'"', QStringLiteral("&quot;"));
    escaped.replace(u'\'', QStringLiteral("&apos;"));
    return escaped;
}

QString buildWindowsWifiProfile(const WifiConnectionRequest &request)
{
    request.validate();
    const QString name = escapeWifiProfileXml(request.ssid);
    QString xml;
    xml += QStringLiteral("<?xml version=\"1.0\"?>\n");
    xml += QStringLiteral("<WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">\n");
    xml += QStringLiteral("  <name>") + name + QStringLiteral("</name>\n");
    xml += QStringLiteral("  <SSIDConfig>\n    <SSID>\n      <name>") + name
           + QStringLiteral("</name>\n    </SSID>\n  </SSIDConfig>\n");
    xml += QStringLiteral("  <connectionType>ESS</connectionType>\n");
    xml += QStringLiteral("  <connectionMode>manual</connectionMode>\n");
    xml += QStringLiteral("  <MSM>\n    <security>\n      <authEncryption>\n");
    xml += QStringLiteral("        <authentication>") + QString(request.secure ? QStringLiteral("WPA2PSK") : QStringLiteral("open"))
           + QStringLiteral("</authentication>\n");
    xml += QStringLiteral("        <encryption>") + QString(request.secure ? QStringLiteral("AES") : QStringLiteral("none"))
           + QStringLiteral("</encryption>\n");
    xml += QStringLiteral("        <useOneX>false</useOneX>\n      </authEncryption>\n");
    if (request.secure) {
        xml += QStringLiteral("      <sharedKey>\n        <keyType>passPhrase</keyType>\n        <protected>false</protected>\n");
        xml += QStringLiteral("        <keyMaterial>") + escapeWifiProfileXml(request.password.value_or(QString()))
               + QStringLiteral("</keyMaterial>\n      </sharedKey>\n");
    }
    xml += QStringLiteral("    </security>\n  </MSM>\n</WLANProfile>\n");
    return xml;
}

QString writeTemporaryWifiProfile(const QString &profile)
{
    // The profile holds the password in the clear: a folder only this user can enter.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/orvexdeck_wifi_XXXXXX"));
    if (!folder.isValid())
        throw WifiConnectionException(QStringLiteral("连接失败，请确认密码、Wi-Fi 权限或系统网络设置后重试。"));
    folder.setAutoRemove(false);
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString path = folder.path() + QStringLiteral("/profile.xml");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        QDir(folder.path()).removeRecursively();
        throw WifiConnectionException(QStringLiteral("连接失败，请确认密码、Wi-Fi 权限或系统网络设置后重试。"));
    }
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(profile.toUtf8());
    file.close();
    return path;
}

void deleteTemporaryWifiProfile(const QString &path)
{
    if (QFile::exists(path))
        QFile::remove(path);
    const QString folder = QFileInfo(path).absolutePath();
    if (QFileInfo::exists(folder))
        QDir(folder).removeRecursively();
}
