/*
 * Builds a list that starts with exactly one LANG entry, followed by the application's non-empty
 * LC_* variables in name order.
 */
#include "workbench/terminal/terminal_locale_environment.h"

namespace {

const QString kFallbackLang = QStringLiteral("C.UTF-8");

// Matches whole values, so "C" is refused while "C.UTF-8" or "en_US" passes through unchanged.
bool namesALocale(const QString &lang)
{
    return !lang.isEmpty() && lang != u"C" && lang != u"POSIX";
}

} // namespace

SshEnvironment terminalLocaleEnvironment(const QProcessEnvironment &application)
{
    const QString lang = application.value(QStringLiteral("LANG"));
    SshEnvironment environment{{QByteArrayLiteral("LANG"), (namesALocale(lang) ? lang : kFallbackLang).toUtf8()}};
    QStringList names = application.keys();
    // Makes the order of the LC_* entries depend on their names alone.
    names.sort();
    for (const QString &name : names) {
        const QString value = application.value(name);
        if (name.startsWith(QStringLiteral("LC_")) && !value.isEmpty())
            environment.append({name.toUtf8(), value.toUtf8()});
    }
    return environment;
}
