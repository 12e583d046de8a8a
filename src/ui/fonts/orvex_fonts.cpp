#include "ui/fonts/orvex_fonts.h"

#include "common/qml_singleton.h"

#include <QDebug>
#include <QFontDatabase>
#include <QQmlEngine>
#include <QStringList>

namespace {

QString addIconFont()
{
    const QString path = QString::fromLatin1(kOrvexIconFontResource);
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        qWarning().noquote() << "OrvexDeck: the icon font" << path << "could not be loaded";
        return {};
    }
    return families.first();
}

} // namespace

QString registerOrvexFonts()
{
    static const QString family = addIconFont();
    return family;
}

OrvexIcons::OrvexIcons(QObject *parent) : QObject(parent) {}

OrvexIcons *OrvexIcons::instance()
{
    static auto *icons = new OrvexIcons();
    return icons;
}

OrvexIcons *OrvexIcons::create(QQmlEngine *, QJSEngine *)
{
    return shareSingletonWithQml(instance());
}

QString OrvexIcons::family() const { return registerOrvexFonts(); }

QString OrvexIcons::glyph(int codePoint) const
{
    const bool scalar = codePoint > 0 && codePoint <= 0x10FFFF && !(codePoint >= 0xD800 && codePoint <= 0xDFFF);
    if (!scalar)
        return {};
    const char32_t ucs4 = char32_t(codePoint);
    return QString::fromUcs4(&ucs4, 1);
}
