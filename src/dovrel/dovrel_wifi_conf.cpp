/*
 * Builds the text of the robot's Wi-Fi script and checks the input for it. dovrelWifiConf() writes
 * one assignment per line, each text passed through dovrelPythonLiteral(). The Python program from
 * dovrelApPasswordFiller() later edits that script by looking for the start of its hotspot line,
 * so the two functions must agree on the exact spelling.
 */
#include "dovrel/dovrel_wifi_conf.h"

#include <QChar>

namespace {

bool dovrelHasControl(const QString &text)
{
    for (const char32_t code : text.toUcs4())
        if (QChar::category(code) == QChar::Other_Control)
            return true;
    return false;
}

// As Python counts it: separators other than the plain space are escaped too.
bool dovrelPrintable(char32_t code)
{
    if (!QChar::isPrint(code) || QChar::isSurrogate(code))
        return false;
    const QChar::Category category = QChar::category(code);
    return code == u' '
           || (category != QChar::Separator_Space && category != QChar::Separator_Line
               && category != QChar::Separator_Paragraph);
}

} // namespace

QString dovrelPythonLiteral(const QString &text)
{
    QString literal = QStringLiteral("'");
    for (const char32_t code : text.toUcs4()) {
        if (code == u'\\')
            literal += QStringLiteral("\\\\");
        else if (code == u'\'')
            literal += QStringLiteral("\\'");
        else if (code == u'\n')
            literal += QStringLiteral("\\n");
        else if (code == u'\r')
            literal += QStringLiteral("\\r");
        else if (code == u'\t')
            literal += QStringLiteral("\\t");
        else if (dovrelPrintable(code))
            literal += QString::fromUcs4(&code, 1);
        else if (code < 0x100)
            literal += QStringLiteral("\\x%1").arg(uint(code), 2, 16, QLatin1Char('0'));
        else if (code < 0x10000)
            literal += QStringLiteral("\\u%1").arg(uint(code), 4, 16, QLatin1Char('0'));
        else
            literal += QStringLiteral("\\U%1").arg(uint(code), 8, 16, QLatin1Char('0'));
    }
    return literal + u'\'';
}

QString dovrelWifiConf(DovrelWifiMode mode, const QString &staSsid, const QString &staPassword,
                       const QString &apPassword)
{
    const QString modeNumber = mode == DovrelWifiMode::sta ? QStringLiteral("2") : QStringLiteral("1");
    // The filler matches "WIFI_AP_PASSWORD = " at the start of a line, with these single spaces;
    // with other spacing the robot's own password would not be carried over.
    return QStringLiteral("#!/usr/bin/python3\n"
                          "#coding:utf8\n"
                          "# Written by OrvexDeck.\n"
                          "WIFI_MODE = ")
           + modeNumber + QStringLiteral("  # 1=AP, 2=STA\n") + QStringLiteral("WIFI_AP_PASSWORD = ")
           + dovrelPythonLiteral(apPassword) + u'\n' + QStringLiteral("WIFI_STA_SSID = ") + dovrelPythonLiteral(staSsid)
           + u'\n' + QStringLiteral("WIFI_STA_PASSWORD = ") + dovrelPythonLiteral(staPassword) + u'\n';
}

QString dovrelApPasswordFiller()
{
    // The installed script is parsed, not run, and the last top-level assignment of a plain string
    // wins. A file that is missing or doesn't parse, or an empty password, ends the program with
    // status 0 and the new script untouched.
    return QStringLiteral(R"PY(import ast, sys
path = sys.argv[1]
try:
    tree = ast.parse(open('/etc/wifi/wifi_conf.py', encoding='utf-8').read())
except (OSError, SyntaxError, ValueError):
    sys.exit(0)
ap = None
for node in tree.body:
    if isinstance(node, ast.Assign) and isinstance(node.value, ast.Constant) and isinstance(node.value.value, str) \
            and any(isinstance(t, ast.Name) and t.id == 'WIFI_AP_PASSWORD' for t in node.targets):
        ap = node.value.value
if not ap:
    sys.exit(0)
lines = open(path, encoding='utf-8').read().split(chr(10))
lines = ['WIFI_AP_PASSWORD = ' + repr(ap) if ln.startswith('WIFI_AP_PASSWORD = ') else ln for ln in lines]
with open(path, 'w', encoding='utf-8') as out:
    out.write(chr(10).join(lines))
)PY");
}

bool dovrelStaInputAcceptable(const QString &ssid, const QString &password)
{
    const QString name = ssid.trimmed();
    // Counts code points, so an emoji is one character, while the name is measured in bytes: ten
    // Chinese characters take 30 and pass, eleven take 33 and fail. Only the check trims the name;
    // dovrelWifiConf() writes it as given.
    const qsizetype passwordLength = password.toUcs4().size();
    return !name.isEmpty() && name.toUtf8().size() <= 32 && !dovrelHasControl(name) && passwordLength >= 8
           && passwordLength <= 63 && !dovrelHasControl(password);
}
