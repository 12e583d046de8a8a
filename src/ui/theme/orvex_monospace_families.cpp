/*
 * Supplies an ordered list of font families for fixed-width text.
 */
#include "ui/theme/orvex_monospace_families.h"

QStringList orvexMonospaceFamilies()
{
    // The order is the preference: given to QFont::setFamilies, an earlier installed family wins
    // and later ones fill in glyphs it lacks, so a generic family moved up would hide those after
    // it.
    return {
        QStringLiteral("Menlo"),
        QStringLiteral("Monaco"),
        QStringLiteral("Consolas"),
        QStringLiteral("DejaVu Sans Mono"),
        QStringLiteral("Liberation Mono"),
        QStringLiteral("Courier New"),
        QStringLiteral("Noto Sans Mono CJK SC"),
        QStringLiteral("Noto Sans Mono CJK TC"),
        QStringLiteral("Noto Sans Mono CJK KR"),
        QStringLiteral("Noto Sans Mono CJK JP"),
        QStringLiteral("Noto Sans Mono CJK HK"),
        QStringLiteral("Noto Color Emoji"),
        QStringLiteral("Noto Sans Symbols"),
        QStringLiteral("monospace"),
        QStringLiteral("sans-serif"),
    };
}
