#include "ui/motion/orvex_fade_stack_controller.h"
#include "ui/motion/orvex_page_motion.h"
#include "ui/platform/orvex_platform_settings.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds a controller the way QML does: the first index is the starting child.
std::unique_ptr<OrvexFadeStackController> makeStack(int count, int index, int durationMs = 250)
{
    auto stack = std::make_unique<OrvexFadeStackController>();
    stack->classBegin();
    stack->setCount(count);
    stack->setIndex(index);
    stack->setDuration(durationMs);
    stack->componentComplete();
    return stack;
}

qreal eased(qreal progress) { return OrvexPageMotion::pageCurve().valueForProgress(progress); }

class FadeStackTest : public ::testing::Test {
protected:
    void TearDown() override { OrvexPlatformSettings::instance()->setDisableAnimations(false); }
};

TEST_F(FadeStackTest, StartsAtRestOnTheFirstIndex)
{
    const auto stack = makeStack(3, 2);
    EXPECT_EQ(stack->currentIndex(), 2);
    EXPECT_EQ(stack->visibleLayers(), QList<int>({2}));
    EXPECT_FALSE(stack->fading());
    EXPECT_EQ(stack->opacities(), QList<qreal>({0.0, 0.0, 1.0}));
}

TEST_F(FadeStackTest, FadesAlongThePageCurveAndCollapsesToTheCurrentLayer)
{
    const auto stack = makeStack(2, 0);
    QSignalSpy settled(stack.get(), &OrvexFadeStackController::settled);

    stack->setIndex(1);
    EXPECT_TRUE(stack->fading());
    EXPECT_EQ(stack->currentIndex(), 1);
    EXPECT_EQ(stack->visibleLayers(), QList<int>({0, 1}));
    EXPECT_DOUBLE_EQ(stack->opacityAt(0), 1.0);
    EXPECT_DOUBLE_EQ(stack->opacityAt(1), 0.0);

    stack->seek(0.3);
    EXPECT_NEAR(stack->opacityAt(0), 1.0 - eased(0.3), 1e-9);
    EXPECT_NEAR(stack->opacityAt(1), eased(0.3), 1e-9);
    EXPECT_EQ(settled.count(), 0);

    stack->seek(1.0);
    EXPECT_FALSE(stack->fading());
    EXPECT_EQ(stack->visibleLayers(), QList<int>({1}));
    EXPECT_DOUBLE_EQ(stack->opacityAt(1), 1.0);
    EXPECT_DOUBLE_EQ(stack->opacityAt(0), 0.0);
    EXPECT_EQ(settled.count(), 1);
}

TEST_F(FadeStackTest, RetargetBackMidFadeContinuesFromTheOpacitiesReached)
{
    const auto stack = makeStack(2, 0);
    QSignalSpy settled(stack.get(), &OrvexFadeStackController::settled);
    stack->setIndex(1);
    stack->seek(0.2);
    const qreal aReached = stack->opacityAt(0);
    const qreal bReached = stack->opacityAt(1);
    ASSERT_GT(aReached, 0.001);
    ASSERT_GT(bReached, 0.001);

    stack->setIndex(0);
    // No jump: both layers carry on from where they were, A drawn on top.
    EXPECT_EQ(stack->visibleLayers(), QList<int>({1, 0}));
    EXPECT_EQ(stack->currentIndex(), 0);
    EXPECT_NEAR(stack->opacityAt(0), aReached, 1e-9);
    EXPECT_NEAR(stack->opacityAt(1), bReached, 1e-9);

    stack->seek(0.5);
    EXPECT_NEAR(stack->opacityAt(0), aReached + (1.0 - aReached) * eased(0.5), 1e-9);
    EXPECT_NEAR(stack->opacityAt(1), bReached * (1.0 - eased(0.5)), 1e-9);

    stack->seek(1.0);
    EXPECT_EQ(stack->visibleLayers(), QList<int>({0}));
    EXPECT_DOUBLE_EQ(stack->opacityAt(0), 1.0);
    EXPECT_EQ(settled.count(), 1);
}

// Retargeting to a third child keeps the outgoing layers only while they still show.
TEST_F(FadeStackTest, RetargetDropsLayersThatHaveFadedOut)
{
    struct Case {
        const char *name;
        qreal progressBeforeRetarget;
        QList<int> visibleAfter;
    };
    const Case cases[] = {
        {"first layer still showing", 0.2, {0, 1, 2}},
        {"first layer faded beyond 0.999", 0.97, {1, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto stack = makeStack(3, 0);
        stack->setIndex(1);
        stack->seek(c.progressBeforeRetarget);
        stack->setIndex(2);
        EXPECT_EQ(stack->visibleLayers(), c.visibleAfter);
        stack->seek(1.0);
        EXPECT_EQ(stack->visibleLayers(), QList<int>({2}));
    }
}

TEST_F(FadeStackTest, RetargetBeforeTheIncomingLayerShowsDropsIt)
{
    const auto stack = makeStack(2, 0);
    QSignalSpy settled(stack.get(), &OrvexFadeStackController::settled);
    stack->setIndex(1);
    stack->setIndex(0);
    EXPECT_EQ(stack->visibleLayers(), QList<int>({0}));
    EXPECT_DOUBLE_EQ(stack->opacityAt(0), 1.0);
    stack->seek(1.0);
    // Even a fade that ends with one layer reports that it settled, so owners can
    // release what they swapped out.
    EXPECT_EQ(settled.count(), 1);
}

TEST_F(FadeStackTest, ZeroDurationSwitchesAtOnce)
{
    struct Case {
        const char *name;
        int durationMs;
        bool animationsDisabled;
    };
    const Case cases[] = {
        {"zero duration", 0, false},
        {"animations disabled by the platform", 250, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OrvexPlatformSettings::instance()->setDisableAnimations(c.animationsDisabled);
        const auto stack = makeStack(2, 0, c.durationMs);
        QSignalSpy settled(stack.get(), &OrvexFadeStackController::settled);
        EXPECT_EQ(stack->effectiveDuration(), 0);

        stack->setIndex(1);
        EXPECT_FALSE(stack->fading());
        EXPECT_EQ(stack->visibleLayers(), QList<int>({1}));
        EXPECT_EQ(stack->opacities(), QList<qreal>({0.0, 1.0}));
        EXPECT_EQ(settled.count(), 1);
        OrvexPlatformSettings::instance()->setDisableAnimations(false);
    }
}

TEST_F(FadeStackTest, DisablingAnimationsMidFadeSettlesTheNextChangeAtOnce)
{
    const auto stack = makeStack(3, 0);
    stack->setIndex(1);
    stack->seek(0.4);
    OrvexPlatformSettings::instance()->setDisableAnimations(true);
    EXPECT_EQ(stack->effectiveDuration(), 0);
    stack->setIndex(2);
    EXPECT_FALSE(stack->fading());
    EXPECT_EQ(stack->visibleLayers(), QList<int>({2}));
}

TEST_F(FadeStackTest, DrawsHiddenChildrenThenOutgoingLayersThenTheCurrentOne)
{
    const auto stack = makeStack(5, 3);
    stack->setIndex(1);
    stack->seek(0.2);
    stack->setIndex(0);
    // Visible layers [3, 1, 0]; hidden children 2 and 4 keep child order beneath.
    EXPECT_EQ(stack->drawingOrder(), QList<int>({2, 4, 3, 1, 0}));
    EXPECT_EQ(stack->zOrders(), QList<int>({4, 3, 0, 2, 1}));
    EXPECT_EQ(stack->shown(), QList<bool>({true, true, false, true, false}));
    EXPECT_TRUE(stack->isCurrent(0));
    EXPECT_FALSE(stack->isCurrent(3));

    stack->seek(1.0);
    EXPECT_EQ(stack->drawingOrder(), QList<int>({1, 2, 3, 4, 0}));
}

TEST_F(FadeStackTest, NotifiesLayerAndOpacityChanges)
{
    const auto stack = makeStack(2, 0);
    QSignalSpy layers(stack.get(), &OrvexFadeStackController::layersChanged);
    QSignalSpy opacities(stack.get(), &OrvexFadeStackController::opacitiesChanged);
    stack->setIndex(1);
    EXPECT_GE(layers.count(), 1);
    const qsizetype before = opacities.count();
    stack->seek(0.5);
    EXPECT_GT(opacities.count(), before);
    layers.clear();
    stack->seek(1.0);
    EXPECT_GE(layers.count(), 1);
}

} // namespace
