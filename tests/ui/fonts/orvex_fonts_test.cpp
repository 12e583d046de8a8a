#include "ui/fonts/orvex_fonts.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRawFont>
#include <QRegularExpression>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

const QString kCjkFamily = QStringLiteral("Noto Sans CJK SC");

// The first column of every entry of the code-point list ("U+E13D<TAB>...").
std::vector<char32_t> listedCodePoints()
{
    QFile file(QStringLiteral(ORVEX_ICON_CODE_POINTS_FILE));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    std::vector<char32_t> codePoints;
    const QRegularExpression entry(QStringLiteral("^U\\+([0-9A-F]{4,6})\\t"));
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QRegularExpressionMatch match = entry.match(line);
        EXPECT_TRUE(match.hasMatch()) << "malformed entry: " << line.left(60).toStdString();
        if (match.hasMatch())
            codePoints.push_back(match.captured(1).toUInt(nullptr, 16));
    }
    return codePoints;
}

QRawFont iconRawFont()
{
    QFont font(registerOrvexFonts());
    font.setPixelSize(16);
    return QRawFont::fromFont(font);
}

std::string hex(char32_t codePoint) { return "U+" + QString::number(codePoint, 16).toUpper().toStdString(); }

} // namespace

TEST(OrvexFonts, IconFontRegistersOnceUnderItsFamily)
{
    const QString family = registerOrvexFonts();
    EXPECT_EQ(family, QStringLiteral("lucide"));
    EXPECT_EQ(registerOrvexFonts(), family);
    EXPECT_TRUE(QFontDatabase::families().contains(family));
    EXPECT_EQ(OrvexIcons::instance()->family(), family);

    QFont font(family);
    EXPECT_EQ(QFontInfo(font).family(), family) << "the family resolves to a fallback font";
}

TEST(OrvexFonts, EveryListedCodePointIsInTheIconFont)
{
    const std::vector<char32_t> codePoints = listedCodePoints();
    ASSERT_FALSE(codePoints.empty()) << "no entries read from " << ORVEX_ICON_CODE_POINTS_FILE;

    const QRawFont raw = iconRawFont();
    ASSERT_TRUE(raw.isValid());
    ASSERT_EQ(raw.familyName(), registerOrvexFonts());
    for (char32_t codePoint : codePoints)
        EXPECT_TRUE(raw.supportsCharacter(uint(codePoint))) << hex(codePoint) << " is not in the icon font";

    // Lucide numbers its glyphs from U+E038: a code point below that must not pass,
    // or the check above proves nothing.
    EXPECT_FALSE(raw.supportsCharacter(uint(0xE000)));
}

TEST(OrvexFonts, GlyphIsTheTextOfOneCodePoint)
{
    const OrvexIcons *icons = OrvexIcons::instance();
    EXPECT_EQ(icons->glyph(0xE13D), QString(QChar(0xE13D)));
    EXPECT_EQ(icons->glyph(0xE6E3).size(), 1);
    // Beyond the basic plane the text is a surrogate pair for one character.
    const QString astral = icons->glyph(0x1F916);
    ASSERT_EQ(astral.size(), 2);
    EXPECT_EQ(astral.toUcs4(), QList<uint>{0x1F916});

    for (int invalid : {-1, 0, 0xD800, 0xDFFF, 0x110000})
        EXPECT_TRUE(icons->glyph(invalid).isEmpty()) << invalid;
}

TEST(OrvexFonts, ViewsDrawIconsWithTheIconFont)
{
    // The way every control writes an icon.
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\n"
                      "import OrvexDeck\n"
                      "Text { font.family: OrvexIcons.family; font.pixelSize: 16;"
                      "       text: OrvexIcons.glyph(0xE13D) }",
                      QUrl());
    std::unique_ptr<QObject> text(component.create());
    ASSERT_TRUE(text) << component.errorString().toStdString();

    EXPECT_EQ(text->property("text").toString(), QString(QChar(0xE13D)));
    const auto info = text->property("fontInfo").toMap();
    EXPECT_EQ(info.value(QStringLiteral("family")).toString(), QStringLiteral("lucide"));
    EXPECT_GT(text->property("contentWidth").toReal(), 0);
}

TEST(OrvexFonts, ChineseTextHasTheSystemCjkFont)
{
    ASSERT_TRUE(QFontDatabase::families().contains(kCjkFamily))
        << "install the Debian package fonts-noto-cjk";

    QFont font(kCjkFamily);
    font.setPixelSize(14);
    const QRawFont raw = QRawFont::fromFont(font);
    ASSERT_TRUE(raw.isValid());
    EXPECT_EQ(raw.familyName(), kCjkFamily);
    for (const QChar c : QStringLiteral("输入任务模型思考强度深色浅色跟随系统已完成"))
        EXPECT_TRUE(raw.supportsCharacter(c)) << QString(c).toStdString();
}
