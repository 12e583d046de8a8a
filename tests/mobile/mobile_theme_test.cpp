// The phone theme: the schemes seeded from a colour against the published Material colour
// utilities (run by node from the folder ./dev installs them into), what the Android
// look's theme puts on top of a seeded or a dynamic scheme, and the glass and look
// colours following the platform's brightness rather than the stored theme mode.
#include "mobile/mobile_color_scheme.h"
#include "mobile/mobile_theme.h"
#include "mobile/mobile_theme_singleton.h"

#include "ui/platform/orvex_platform_settings.h"
#include "ui/theme/orvex_theme_controller.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// Looks a role up by its property name, since the names come from the reference's JSON at run
// time. An unknown name gives an invalid colour, which the caller asserts against.
QColor schemeRole(const MobileColorScheme &scheme, const QString &role)
{
    const QMetaObject &meta = MobileColorScheme::staticMetaObject;
    const int index = meta.indexOfProperty(role.toLatin1().constData());
    return index < 0 ? QColor() : meta.property(index).readOnGadget(&scheme).value<QColor>();
}

TEST(MobileTheme, SeedSchemesEqualThePublishedUtilities)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    // A missing node skips the case, whereas a missing package below fails it.
    if (node.isEmpty())
        GTEST_SKIP() << "node is not installed: the reference utilities cannot run";
    const QString folder = QStringLiteral(MATERIAL_COLOR_CHECK_FOLDER);
    ASSERT_TRUE(QFile::exists(folder + QStringLiteral("/node_modules/@material/material-color-utilities/package.json")))
        << "the reference utilities are not installed in " << folder.toStdString() << " (./dev test installs them)";

    // The brand seed, a yellow (tone 99 is averaged), a cyan, a blue, a near grey and black.
    const QList<quint32> seeds{0xFFF89232, 0xFFE8D33F, 0xFF00A5B5, 0xFF3367D6, 0xFF7A7D80, 0xFF000000};
    // The script gets the folder first, then the seeds as decimal text. The same text is the key
    // of each result, so black, 0xFF000000, is looked up as "4278190080".
    QStringList arguments{QStringLiteral(MATERIAL_COLOR_CHECK_SCRIPT), folder};
    for (quint32 seed : seeds)
        arguments << QString::number(seed);
    QProcess reference;
    reference.start(node, arguments);
    // Also false when the process could not start, so the exit code is read only after a real run.
    ASSERT_TRUE(reference.waitForFinished(30000));
    ASSERT_EQ(reference.exitCode(), 0) << reference.readAllStandardError().toStdString();
    const QJsonObject schemes = QJsonDocument::fromJson(reference.readAllStandardOutput()).object();
    // Keys in a JSON object are unique, so a seed listed twice would fail here as well as one the
    // script left out.
    ASSERT_EQ(schemes.size(), seeds.size());

    for (quint32 seed : seeds) {
        for (const bool dark : {false, true}) {
            const MobileColorScheme ours = MobileColorScheme::fromSeed(seed, dark);
            const QJsonObject expected =
                schemes.value(QString::number(seed)).toObject().value(dark ? "dark" : "light").toObject();
            // A seed or brightness absent from the output reads as an empty object, and the loop
            // below would then pass without comparing anything.
            ASSERT_EQ(expected.size(), 29);
            for (auto role = expected.begin(); role != expected.end(); ++role) {
                const QColor colour = schemeRole(ours, role.key());
                ASSERT_TRUE(colour.isValid()) << role.key().toStdString();
                // The colours arrive as JSON numbers. An opaque one such as 4278190080 is beyond a
                // signed 32-bit int, but a double holds it exactly.
                EXPECT_EQ(colour.rgba(), quint32(role.value().toDouble()))
                    << std::hex << seed << (dark ? " dark " : " light ") << role.key().toStdString();
            }
        }
    }
}

TEST(MobileTheme, ThemeSetsBrandPrimaryAndSurfaceOnSeededAndDynamicSchemes)
{
    // A blue scheme whose three container roles are overwritten with different greys, so a theme
    // colour taken from the wrong role shows up. It is built light and used unchanged in the dark
    // cases too.
    MobileColorScheme dynamic = MobileColorScheme::fromSeed(0xFF3367D6, false);
    dynamic.surfaceContainer = QColor::fromRgba(0xFF101010);
    dynamic.surfaceContainerLow = QColor::fromRgba(0xFF202020);
    dynamic.surfaceContainerHighest = QColor::fromRgba(0xFF303030);

    struct Case {
        OrvexBrightness brightness;
        bool withDynamic;
        // The expected surface depends on the brightness alone: both light cases share one value
        // and both dark cases the other.
        quint32 surface;
    };
    const std::vector<Case> cases{{OrvexBrightness::Light, false, 0xFFF8F9FC},
                                  {OrvexBrightness::Dark, false, 0xFF121316},
                                  {OrvexBrightness::Light, true, 0xFFF8F9FC},
                                  {OrvexBrightness::Dark, true, 0xFF121316}};
    for (const Case &c : cases) {
        const bool dark = c.brightness == OrvexBrightness::Dark;
        const MobileMaterialTheme theme =
            orvexMobileMaterialTheme(c.brightness, c.withDynamic ? std::optional(dynamic) : std::nullopt);
        // The scheme the theme started from, built again here so that the roles it should leave
        // alone can be compared.
        const MobileColorScheme base = c.withDynamic ? dynamic : MobileColorScheme::fromSeed(kMobileBrandColor, dark);
        SCOPED_TRACE(std::string(dark ? "dark" : "light") + (c.withDynamic ? " dynamic" : " seeded"));
        // The brand colour wins even over the dynamic scheme, which was seeded from blue.
        EXPECT_EQ(theme.scheme.primary.rgba(), 0xFFF89232u);
        EXPECT_EQ(theme.scheme.onPrimary.rgba(), 0xFFFFFFFFu);
        EXPECT_EQ(theme.scheme.surface.rgba(), c.surface);
        EXPECT_EQ(theme.pageBackground.rgba(), c.surface);
        // Every other role is the scheme's own.
        EXPECT_EQ(theme.scheme.secondary, base.secondary);
        EXPECT_EQ(theme.scheme.outlineVariant, base.outlineVariant);
        EXPECT_EQ(theme.tokens.accent, OrvexThemeColors::forDark(dark).accent);
        EXPECT_EQ(theme.tokens.windowBackground, OrvexThemeColors::forDark(dark).windowBackground);
        // Roles a seeded scheme lacks fall back to surface.
        EXPECT_EQ(theme.navigationBarBackground, c.withDynamic ? dynamic.surfaceContainer : theme.scheme.surface);
        EXPECT_EQ(theme.cardColor, c.withDynamic ? dynamic.surfaceContainerLow : theme.scheme.surface);
        const QColor fill = c.withDynamic ? dynamic.surfaceContainerHighest : theme.scheme.surface;
        // rgb() ignores alpha, so the role's colour is compared here and its transparency on the
        // next line.
        EXPECT_EQ(theme.inputFill.rgb(), fill.rgb());
        // Alpha is stored in whole steps, so 0.62 may come back as 158/255, about 0.6196; the
        // tolerance allows for that.
        EXPECT_NEAR(theme.inputFill.alphaF(), 0.62, 0.005);
        EXPECT_NEAR(theme.cardBorder.alphaF(), 0.7, 0.005);
        EXPECT_EQ(theme.inputFocusedBorder.rgba(), 0xFFF89232u);
        EXPECT_EQ(theme.buttonColor.rgba(), 0xFFF89232u);
        // Views read roles straight from the scheme: none of them is left unset.
        const QMetaObject &roles = MobileColorScheme::staticMetaObject;
        // Walks the properties the scheme itself declares, so a colour role added later is covered
        // without touching this test. Properties of other types are passed over.
        for (int i = roles.propertyOffset(); i < roles.propertyCount(); ++i) {
            const QMetaProperty role = roles.property(i);
            if (role.metaType() == QMetaType::fromType<QColor>())
                EXPECT_TRUE(role.readOnGadget(&theme.scheme).value<QColor>().isValid()) << role.name();
        }
        // The fallback is written into the scheme as well: a seeded light theme has 0xFFF8F9FC in
        // both places, a dynamic one 0xFF202020.
        EXPECT_EQ(theme.scheme.surfaceContainerLow, theme.cardColor);
    }
}

TEST(MobileTheme, GlassAndLooksFollowThePlatformBrightnessNotTheStoredMode)
{
    OrvexThemeController *controller = OrvexThemeController::instance();
    OrvexPlatformSettings *platform = OrvexPlatformSettings::instance();
    // The controller is shared by the whole process, so its mode is kept here and put back at the
    // end.
    const OrvexThemeController::Mode stored = controller->mode();
    // Holds the stored mode at Light, so the dark values below can only come from the platform.
    controller->setMode(OrvexThemeController::Mode::Light);
    MobileTheme *theme = MobileTheme::instance();
    int changes = 0;
    QObject::connect(theme, &MobileTheme::changed, theme, [&] { ++changes; });

    platform->setSystemDark(true);
    // At least one, because a single switch may notify more than once.
    EXPECT_GE(changes, 1);
    EXPECT_TRUE(theme->dark());
    // The top byte is the alpha: 0xB3 is 179/255, about 0.70. The light fill further down uses
    // 0xB8, about 0.72.
    EXPECT_EQ(theme->glassFill().rgba(), 0xB31D1D20u);
    EXPECT_EQ(theme->glassBorder().rgb(), QColor(Qt::white).rgb());
    EXPECT_NEAR(theme->glassBorder().alphaF(), 0.24, 0.005);
    EXPECT_EQ(theme->material().scheme.surface.rgba(), 0xFF121316u);
    EXPECT_EQ(theme->ios().systemBackground.rgba(), 0xFF000000u);
    EXPECT_EQ(theme->brandText().rgba(), 0xFFFFFFFFu);

    // Switching back shows that the dark values were not kept, and leaves the platform light for
    // whatever runs next.
    platform->setSystemDark(false);
    EXPECT_FALSE(theme->dark());
    EXPECT_EQ(theme->glassFill().rgba(), 0xB8FFFFFFu);
    EXPECT_NEAR(theme->glassBorder().alphaF(), 0.54, 0.005);
    EXPECT_EQ(theme->material().scheme.surface.rgba(), 0xFFF8F9FCu);
    EXPECT_EQ(theme->ios().systemRed.rgba(), 0xFFFF3B30u);
    EXPECT_EQ(theme->brandText().rgba(), 0xFF1B1B1Fu);

    // Two platform switches have left the stored mode alone; this must be read before the earlier
    // mode is restored.
    EXPECT_EQ(controller->mode(), OrvexThemeController::Mode::Light);
    controller->setMode(stored);
}

} // namespace
