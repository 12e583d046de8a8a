/*
 * Checks how the strands shader inputs are laid out as one flat list of floats, packed into
 * four-component vectors, and how the engine reports a shader that cannot be loaded. The list
 * holds five leading values, nineteen shape parameters and nine RGB colour slots: 5 + 19 + 27 =
 * 51. The engine is a process-wide singleton, so the steps of its test depend on their order.
 */
#include "ui/strands/orvex_strands.h"

#include <QVector4D>
#include <gtest/gtest.h>

namespace {
const QList<QColor> kBrand = {QColor(0x16, 0xA0, 0xF9), QColor(0xF9, 0x8E, 0x27), QColor(0x7C, 0x3A, 0xED)};
// One entry for each of the nineteen parameters, in order; the expected values below are taken
// from these numbers.
const QList<double> kShape = {0.5, 1, 1.9, 0.8, 2.6, 3, 1, 0, 0.6, 1.5, 0.02, 1.5, 0.5, 8, 0, 10, 3, 0, 0};
} // namespace

TEST(StrandsInputs, LayoutAndThemeAdjustments)
{
    const QList<float> dark = OrvexStrandsInputs::build(288, 96, 2.5, 3, kBrand, kShape, true);
    const QList<float> light = OrvexStrandsInputs::build(288, 96, 2.5, 3, kBrand, kShape, false);
    ASSERT_EQ(dark.size(), 51);
    EXPECT_FLOAT_EQ(dark[0], 288);
    EXPECT_FLOAT_EQ(dark[1], 96);
    EXPECT_FLOAT_EQ(dark[2], 2.5f);
    EXPECT_FLOAT_EQ(dark[3], 3);
    EXPECT_FLOAT_EQ(dark[4], 3);

    struct Case {
        int index;
        float darkValue;
        float lightValue;
    };
    // Parameter n sits at index 4 + n, so parameter 4, the 0.8 in kShape, is read at index 8.
    const Case cases[] = {
        {5, 0.5f, 0.5f},          // parameter 1 untouched
        {8, 0.8f, 0.8f * 1.15f},  // parameter 4
        {9, 2.6f, 2.6f * 0.7f},   // parameter 5
        {13, 0.6f, 0.6f * 0.75f}, // parameter 9
        {14, 1.5f, 2.25f},        // replaced by the theme
        {23, 0.0f, 0.0f},         // parameter 19
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_FLOAT_EQ(dark[c.index], c.darkValue);
        EXPECT_FLOAT_EQ(light[c.index], c.lightValue);
    }
}

TEST(StrandsInputs, ColourSlotsRepeatTheFirstColourPastTheList)
{
    const QList<float> in = OrvexStrandsInputs::build(48, 48, 0, 3, kBrand, kShape, true);
    // Slot n starts at 24 + 3n. Slot 3, the first past the three brand colours, fills 33 to 35
    // with the first colour again, and slot 8 ends the list at 50.
    for (int slot = 0; slot < 9; ++slot) {
        SCOPED_TRACE(slot);
        const QColor expected = slot < 3 ? kBrand[slot] : kBrand[0];
        EXPECT_FLOAT_EQ(in[24 + slot * 3], float(expected.redF()));
        EXPECT_FLOAT_EQ(in[25 + slot * 3], float(expected.greenF()));
        EXPECT_FLOAT_EQ(in[26 + slot * 3], float(expected.blueF()));
    }
}

TEST(StrandsInputs, PackedFourToAVector)
{
    QList<float> in(51);
    for (int i = 0; i < 51; ++i)
        in[i] = float(i);
    const QVariantList packed = OrvexStrandsInputs::pack(in);
    ASSERT_EQ(packed.size(), 13);
    EXPECT_EQ(packed[1].value<QVector4D>(), QVector4D(4, 5, 6, 7));
    // 51 floats need 13 vectors with 52 places, so the last component is padded with zero.
    EXPECT_EQ(packed[12].value<QVector4D>(), QVector4D(48, 49, 50, 0));
}

TEST(StrandsEngine, AMissingProgramFailsOnceAndIsNotRetried)
{
    OrvexStrandsEngine *engine = OrvexStrandsEngine::instance();
    engine->setShaderPathForTesting(QStringLiteral("/nonexistent/strands.frag.qsb"));
    EXPECT_FALSE(QCoro::waitFor(engine->precache()));
    EXPECT_TRUE(engine->failed());
    EXPECT_FALSE(QCoro::waitFor(engine->precache()));

    // Giving a new path after the failure lets precache() succeed. It also leaves the shared
    // engine loaded with the real shader rather than failed.
    engine->setShaderPathForTesting(QStringLiteral(":/OrvexDeck/assets/shaders/strands.frag.qsb"));
    EXPECT_TRUE(QCoro::waitFor(engine->precache()));
    EXPECT_TRUE(engine->loaded());
}
