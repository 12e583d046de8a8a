/*
 * Checks the colours the product experience palette derives from theme tokens, a brightness flag
 * and a high-contrast flag. The helpers read a palette through its Qt property metadata, so a test
 * can look up a colour by name or list the names whose colours differ between two palettes. Some
 * tests compare with fixed ARGB values; others vary the inputs and compare the names that changed,
 * which catches an unwanted change as well as a missing one. Each test builds its own palettes, so
 * their order does not matter.
 */
#include "ui/product_shell/product_experience_palette.h"
#include "ui/theme/orvex_theme_colors.h"

#include <QMetaProperty>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The dark flag works twice here: it picks the token set and tells of() which per-mode levels to
// apply. Tests that need the two to disagree call of() directly.
ProductExperiencePalette paletteFor(bool dark, bool highContrast = false)
{
    return ProductExperiencePalette::of(OrvexThemeColors::forDark(dark), dark, highContrast);
}

QColor field(const ProductExperiencePalette &palette, const char *name)
{
    const QMetaObject &meta = ProductExperiencePalette::staticMetaObject;
    const int index = meta.indexOfProperty(name);
    // EXPECT_GE records a misspelt name but does not leave the function. The read then goes
    // through an invalid property and gives a default QColor, so look for this message first when
    // a colour comparison also fails.
    EXPECT_GE(index, 0) << name;
    return meta.property(index).readOnGadget(&palette).value<QColor>();
}

// The names of the fields whose colours differ between two palettes.
std::set<std::string> differingFields(const ProductExperiencePalette &a, const ProductExperiencePalette &b)
{
    std::set<std::string> names;
    const QMetaObject &meta = ProductExperiencePalette::staticMetaObject;
    // Starting at propertyOffset() limits the walk to properties the palette declares itself,
    // leaving out those of a base type.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        // rgba() compares 8 bits per channel with alpha included, so a change of opacity alone
        // counts as a difference.
        if (property.readOnGadget(&a).value<QColor>().rgba() != property.readOnGadget(&b).value<QColor>().rgba())
            names.insert(property.name());
    }
    return names;
}

// These strings are looked up in sets of property names, so they must match the palette's
// properties exactly. A name that is no property could not appear among the changed ones.
const std::set<std::string> kMediaGroup = {"mediaScrim",       "mediaScrimStrong", "onMedia",        "onMediaSecondary",
                                           "onMediaFill",      "onMediaBorder",    "mediaBackground"};

TEST(ProductExperiencePaletteTest, HasTheThirtySixFields)
{
    const QMetaObject &meta = ProductExperiencePalette::staticMetaObject;
    // Adding or removing a palette property means changing this number too.
    EXPECT_EQ(meta.propertyCount() - meta.propertyOffset(), 36);
}

TEST(ProductExperiencePaletteTest, ExactColoursInLightAndDark)
{
    // Light successBackground shows the arithmetic: 8 % becomes alpha 20 of 255, and red 0x24 over
    // white gives 255 − 219 × 20 / 255 ≈ 237.8, rounded to 0xEE. The border rows stay translucent
    // instead: 0x4D is 77 of 255, about 30 %.
    const struct {
        bool dark;
        const char *field;
        QRgb argb;
    } cases[] = {
        // Translucent fills composited over the surface become opaque.
        {false, "fill", 0xFFF5F5F5},
        {false, "fillStrong", 0xFFEBEBEB},
        {true, "fill", 0xFF3B3B3D},
        {true, "fillStrong", 0xFF4A4A4C},
        // Status tones: light backgrounds at 8 %, dark at 15 % (success) and 14 %.
        {false, "successBackground", 0xFFEEF6F0},
        {false, "warningBackground", 0xFFF7F3EB},
        {false, "dangerBackground", 0xFFFCEBED},
        {true, "successBackground", 0xFF2D4532},
        {true, "warningBackground", 0xFF4A4429},
        {true, "dangerBackground", 0xFF4A3030},
        {false, "successBorder", 0x4D248A3D},
        {true, "successBorder", 0x7A32D74B},
        {true, "dangerBorder", 0x7AFF453A},
        {false, "shadow", 0x14000000},
        {true, "shadow", 0x47000000},
        {false, "shadowSoft", 0x12000000},
        {true, "shadowSoft", 0x38000000},
        // Plain tokens.
        {true, "canvas", 0xFF1C1C1E},
        {false, "surface", 0xFFFFFFFF},
        {true, "border", 0x14FFFFFF},
        {false, "separator", 0x1A000000},
        // Over pictures.
        {false, "mediaScrim", 0x52000000},
        {true, "onMediaSecondary", 0xD1FFFFFF},
        {true, "mediaBackground", 0xFF1C1C1E},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + (c.dark ? " dark" : " light"));
        EXPECT_EQ(field(paletteFor(c.dark), c.field).rgba(), c.argb);
    }
}

TEST(ProductExperiencePaletteTest, DarkSuccessWashIsStrongerThanWarningAndDanger)
{
    // Same token colours for all three, so only the alpha level can tell them apart.
    OrvexThemeColors tokens = OrvexThemeColors::dark();
    tokens.warning = tokens.success;
    tokens.danger = tokens.success;
    const auto dark = ProductExperiencePalette::of(tokens, true, false);
    // In dark mode 15 % against 14 % is enough to give a different composited colour. In light
    // mode the levels are all 8 %, so equal tokens give equal backgrounds.
    EXPECT_NE(dark.successBackground, dark.warningBackground);
    EXPECT_EQ(dark.warningBackground, dark.dangerBackground);
    const auto light = ProductExperiencePalette::of(tokens, false, false);
    EXPECT_EQ(light.successBackground, light.warningBackground);
}

TEST(ProductExperiencePaletteTest, BrightnessAloneChangesOnlyTheModeDependentLevels)
{
    // Same tokens, only the brightness flag differs: what changes is what the
    // palette itself decides per mode, not what follows the tokens.
    for (const bool darkTokens : {false, true}) {
        SCOPED_TRACE(darkTokens ? "dark tokens" : "light tokens");
        const OrvexThemeColors tokens = OrvexThemeColors::forDark(darkTokens);
        const std::set<std::string> expected = {"successBackground", "successBorder",    "warningBackground",
                                                "warningBorder",     "dangerBackground", "dangerBorder",
                                                "shadow",            "shadowSoft",       "segmentTrack",
                                                "segmentThumb"};
        // One palette of each pair mixes the tokens of one mode with the flag of the other, which
        // paletteFor() does not do. Comparing the whole set also fails on a field that changes
        // without being listed.
        EXPECT_EQ(differingFields(ProductExperiencePalette::of(tokens, false, false),
                                  ProductExperiencePalette::of(tokens, true, false)),
                  expected);
    }
}

TEST(ProductExperiencePaletteTest, MediaGroupIsTheSameInEveryMode)
{
    const ProductExperiencePalette reference = paletteFor(false);
    for (const bool dark : {false, true}) {
        for (const bool highContrast : {false, true}) {
            // The first pass compares the reference with an identical palette; the other three
            // cover dark, high contrast and both together.
            const std::set<std::string> changed = differingFields(reference, paletteFor(dark, highContrast));
            for (const std::string &name : kMediaGroup)
                EXPECT_EQ(changed.count(name), 0u) << name << " dark=" << dark << " hc=" << highContrast;
        }
    }
    // And it does differ from the themed fields it sits beside.
    EXPECT_EQ(differingFields(paletteFor(false), paletteFor(true)).count("textPrimary"), 1u);
}

TEST(ProductExperiencePaletteTest, HighContrastChangesOnlyBorderAndSeparator)
{
    // High contrast gives the separator alpha 0xB8, 184 of 255 or about 72 %, while the border
    // takes the primary text colour outright.
    const struct {
        bool dark;
        QRgb separator;
    } cases[] = {{false, 0xB81C1C1E}, {true, 0xB8F5F5F7}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dark ? "dark" : "light");
        const auto normal = paletteFor(c.dark, false);
        const auto contrast = paletteFor(c.dark, true);
        EXPECT_EQ(differingFields(normal, contrast), (std::set<std::string>{"border", "separator"}));
        EXPECT_EQ(contrast.border, contrast.textPrimary);
        EXPECT_EQ(contrast.separator.rgba(), c.separator);
    }
}

TEST(ProductExperiencePaletteTest, SegmentColours)
{
    const auto light = paletteFor(false);
    // An opaque fill composited over anything is itself.
    EXPECT_EQ(light.segmentTrack, light.fill);
    // fillStrong is opaque in light mode as well, so the thumb keeps it unchanged.
    EXPECT_EQ(light.segmentThumb, light.fillStrong);
    const auto dark = paletteFor(true);
    EXPECT_EQ(dark.segmentTrack.rgba(), 0xFF202020u);
    EXPECT_EQ(dark.segmentThumb.rgba(), 0xFF454545u);
}

TEST(ProductExperiencePaletteTest, EqualInputsGiveEqualPalettes)
{
    EXPECT_EQ(paletteFor(true, true), paletteFor(true, true));
    // An operator== that returned true for everything would pass the line above; this one rules
    // that out.
    EXPECT_FALSE(paletteFor(true) == paletteFor(false));
}

} // namespace
