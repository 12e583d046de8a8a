/*
 * Reduces a raw port list to distinct candidates for an arm, keeping their order. Each name is
 * claimed by its first port, which is then tested against known texts and a name pattern.
 */
#include "lerobot/ports/lerobot_serial_port_filter.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace {

bool isSystemPort(const SerialPortInfo &port)
{
    // The texts that are present are joined and lowercased, so a marker counts in whichever field
    // it appears.
    QStringList texts{port.name};
    for (const auto &text : {port.description, port.manufacturer, port.productName})
        if (text)
            texts << *text;
    const QString joined = texts.join(u' ').toLower();
    static const char *const kSystemMarkers[] = {"bluetooth", "incoming-port", "debug-console", "debug console",
                                                 "wireless serial"};
    for (const char *marker : kSystemMarkers)
        if (joined.contains(QLatin1String(marker)))
            return true;
    // The match must start at the name or after a slash: /dev/rfcomm0 is dropped, myrfcomm0 is
    // not.
    static const QRegularExpression rfcomm(QStringLiteral(R"((^|[/\\])rfcomm\d+$)"));
    return rfcomm.match(port.name.toLower()).hasMatch();
}

} // namespace

QList<SerialPortInfo> filterLeRobotSerialPorts(const QList<SerialPortInfo> &ports)
{
    QList<SerialPortInfo> kept;
    QSet<QString> seen;
    for (const SerialPortInfo &port : ports) {
        const QString name = port.name.trimmed();
        if (name.isEmpty() || seen.contains(name))
            continue;
        seen.insert(name); // a dropped system port still claims its name
        if (!isSystemPort(port))
            kept << port;
    }
    return kept;
}
