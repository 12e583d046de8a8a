#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// Resource path of the bundled Lucide icon font (assets/fonts/lucide.ttf).
inline constexpr auto kOrvexIconFontResource = ":/OrvexDeck/assets/fonts/lucide.ttf";

// Adds the fonts bundled with the application to the font database and returns the
// family name of the icon font. The fonts are added once; later calls return the
// stored family. Empty when the icon font could not be loaded. Needs a
// QGuiApplication. Chinese text needs nothing here: it comes from the system's
// "Noto Sans CJK SC" through fontconfig.
QString registerOrvexFonts();

// The icon font as the views see it:
//   font.family: OrvexIcons.family; text: OrvexIcons.glyph(0xE13D)
class OrvexIcons : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString family READ family CONSTANT)

public:
    static OrvexIcons *instance();
    static OrvexIcons *create(QQmlEngine *, QJSEngine *);

    // Registers the fonts on first use, so views work under any engine.
    QString family() const;
    // The one-character text of an icon code point; empty for a value that is not
    // a Unicode scalar value.
    Q_INVOKABLE QString glyph(int codePoint) const;

private:
    explicit OrvexIcons(QObject *parent = nullptr);
};
