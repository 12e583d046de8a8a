/*
 * Checks a card's flight in three layers: the spring's curve sampled as plain numbers, the flight
 * object that plays such a curve and reports its end, and the search for the card a return flight
 * lands on. The spring tests need no event loop, while the flight test that plays a run spins one
 * in real time. The search is fed through replaceable hooks, so its frames come from a queue that
 * is drained by hand and its measurements from a function of their count.
 */
#include "hub/flight/hero_flight.h"
#include "hub/flight/hero_spring.h"
#include "hub/flight/return_card_search.h"

#include "still_motion.h"
#include "support/coro_test_support.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

namespace {

// The hub's spring from rest: a small overshoot at most, then it settles on the target.
TEST(HeroSpring, StartsAtRestOvershootsAtMostSixPercentAndSettlesOnTheTarget)
{
    // Both directions, a start part of the way along and a distance in pixels are covered, because
    // the overshoot limit scales with the distance while the tolerance at the end does not.
    struct Case {
        double from;
        double to;
    };
    for (const Case c : {Case{0, 1}, Case{1, 0}, Case{0.35, 1}, Case{0, 240}}) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        const HeroSpring spring(c.from, c.to);
        EXPECT_DOUBLE_EQ(spring.valueAt(0), c.from);
        EXPECT_NEAR(spring.velocityAt(0), 0, 1e-9);
        const double distance = std::abs(c.to - c.from);
        // The sign makes passing the target count as positive both ways: going from 1 to 0, a
        // value of -0.04 gives -1 * (-0.04 - 0) = 0.04.
        const double direction = c.to > c.from ? 1 : -1;
        double overshoot = 0;
        // Stays at -1 until the first sample that reports done, so a spring that never ends fails
        // the lower bound below.
        double doneAt = -1;
        for (double t = 0; t <= 3; t += 0.001) {
            overshoot = std::max(overshoot, direction * (spring.valueAt(t) - c.to));
            if (doneAt < 0 && spring.isDoneAt(t))
                doneAt = t;
        }
        // For 0 to 240 this allows 14.4 past the target.
        EXPECT_LE(overshoot, 0.06 * distance);
        ASSERT_GT(doneAt, 0.2) << "the motion takes time";
        EXPECT_LT(doneAt, 1.5) << "and ends";
        EXPECT_NEAR(spring.valueAt(doneAt), c.to, HeroSpring::kTolerance);
        EXPECT_NEAR(spring.valueAt(0.46), c.to, 0.03 * distance) << "close to the nominal 460 ms";
    }
}

TEST(HeroSpring, OtherDampingsFollowTheSameLaw)
{
    // Critically and over-damped springs reach the target without passing it.
    for (double damping : {2 * std::sqrt(200.0), 60.0}) {
        // With 1 and 200 as the other two constants, critical damping is 2 * sqrt(200), about
        // 28.3, so 60 is well over it.
        const HeroSpring spring(0, 1, 1, 200, damping);
        EXPECT_NEAR(spring.velocityAt(0), 0, 1e-9);
        double highest = 0;
        for (double t = 0; t <= 4; t += 0.001)
            highest = std::max(highest, spring.valueAt(t));
        EXPECT_LE(highest, 1.0 + 1e-9);
        EXPECT_TRUE(spring.isDoneAt(4));
    }
}

TEST(HeroFlight, WithAnimationsDisabledOrAtTheTargetItJumpsAndFinishesAtOnce)
{
    HeroFlight flight;
    QSignalSpy finished(&flight, &HeroFlight::finished);
    {
        // The inner block limits the setting, so the last run below happens with animations on
        // again.
        StillMotion still;
        flight.run(1);
        // Read straight after the call with no event loop in between, so both the jump and the
        // signal must happen inside run().
        EXPECT_EQ(flight.progress(), 1);
        EXPECT_FALSE(flight.running());
        EXPECT_EQ(finished.count(), 1);
        flight.run(0);
        EXPECT_EQ(flight.progress(), 0);
        EXPECT_TRUE(flight.reversed());
        EXPECT_EQ(finished.count(), 2);
    }
    // Progress is 0 here, and a gap of 0.00005 is treated as no distance, which still owes the
    // caller a finish.
    flight.run(0.00005); // already there, animations on
    EXPECT_FALSE(flight.running());
    EXPECT_EQ(finished.count(), 3);
}

TEST(HeroFlight, ASpringRunEndsExactlyOnItsTargetAndFinishesOnce)
{
    HeroFlight flight;
    QSignalSpy finished(&flight, &HeroFlight::finished);
    std::vector<double> seen;
    // Collects the reported values so that the number of steps and the highest one can be judged
    // after the run.
    QObject::connect(&flight, &HeroFlight::progressChanged, [&] { seen.push_back(flight.progress()); });

    flight.run(1);
    EXPECT_TRUE(flight.running());
    EXPECT_FALSE(flight.reversed());
    ASSERT_TRUE(spinUntil([&] { return finished.count() > 0; }));
    EXPECT_EQ(flight.progress(), 1);
    EXPECT_FALSE(flight.running());
    ASSERT_GT(seen.size(), 3u) << "moved over several frames";
    EXPECT_LE(*std::max_element(seen.begin(), seen.end()), 1.06);

    // Interrupted by a jump: no finish for the abandoned motion.
    flight.run(0);
    // The direction is known as soon as the run is asked for, before a frame has passed.
    EXPECT_TRUE(flight.reversed());
    flight.jumpTo(0.5);
    EXPECT_FALSE(flight.running());
    // Gives a late finish from the abandoned run time to arrive; the count must still be the 1
    // from the first run.
    QTest::qWait(50);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(flight.progress(), 0.5);
}

TEST(ReturnCard, CountsOnlyWhenAtLeastHalfOfItIsInsideTheWindow)
{
    const QSizeF window(1000, 800);
    struct Case {
        const char *name;
        std::optional<QRectF> rect;
        bool usable;
    };
    // At y 680 the window's 800 leaves 120 of 240 inside, exactly half, which counts. At y -130
    // only 110 are inside, which does not.
    const Case cases[] = {
        {"inside", QRectF(100, 100, 200, 240), true},
        {"exactly half below the bottom", QRectF(100, 680, 200, 240), true},
        {"less than half above the top", QRectF(100, -130, 200, 240), false},
        {"partly left of the window, mostly in", QRectF(-40, 100, 200, 240), true},
        {"entirely outside", QRectF(1200, 100, 200, 240), false},
        {"touching the edge only", QRectF(1000, 100, 200, 240), false},
        {"not laid out", QRectF(100, 100, 0, 0), false},
        {"missing", std::nullopt, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(visibleReturnRect(c.rect, window).has_value(), c.usable) << c.name;
}

// Frames come from a queue the test drains one at a time.
struct FakeFrames {
    std::deque<std::function<void()>> pending;
    int frames = 0;
    bool step()
    {
        if (pending.empty())
            return false;
        // Taken off the queue before it is called, because the callback may queue the next frame
        // itself.
        auto next = std::move(pending.front());
        pending.pop_front();
        ++frames;
        next();
        return true;
    }
};

struct SearchRun {
    FakeFrames frames;
    int measures = 0;
    // Gets the number of the measurement, starting at 1, and answers what that measurement finds.
    std::function<std::optional<QRectF>(int)> cardAtMeasure;
    bool wanted = true;
    // A list rather than one value, to tell an answer of "no card" from no answer and to expose a
    // second one.
    std::vector<std::optional<QRectF>> answers;

    void start()
    {
        ReturnCardSearch search;
        search.afterNextFrame = [this](std::function<void()> then) { frames.pending.push_back(std::move(then)); };
        search.measure = [this] { return cardAtMeasure(++measures); };
        search.windowSize = [] { return QSizeF(1000, 800); };
        search.stillWanted = [this] { return wanted; };
        search.done = [this](std::optional<QRectF> card) { answers.push_back(card); };
        search.start();
        // Runs until the search stops asking for frames, so the local search outlives the
        // callbacks it queued.
        while (frames.step()) {
        }
    }
};

TEST(ReturnCardSearch, WaitsFramesForTheCardAndGivesUpAfterTwenty)
{
    const QRectF card(40, 60, 232, 244);
    {
        SearchRun run;
        run.cardAtMeasure = [&](int n) { return n < 6 ? std::nullopt : std::optional<QRectF>(card); };
        run.start();
        ASSERT_EQ(run.answers.size(), 1u);
        EXPECT_EQ(run.answers[0], card) << "found on the sixth frame";
        // Six frames for six measurements: a frame passes before the first one too.
        EXPECT_EQ(run.frames.frames, 6);
    }
    {
        SearchRun run; // scrolled so that most of it is above the window
        // The card's 60 to 304 becomes -140 to 104, so 104 of 244 is visible, less than half. Such
        // a card is measured again until the limit, just like a missing one.
        run.cardAtMeasure = [&](int) { return std::optional<QRectF>(card.translated(0, -200)); };
        run.start();
        ASSERT_EQ(run.answers.size(), 1u);
        EXPECT_FALSE(run.answers[0].has_value());
        EXPECT_EQ(run.measures, ReturnCardSearch::kMaxFrames);
    }
    {
        SearchRun run; // visible just on the last frame allowed
        // The limit is inclusive: a card found by the twentieth measurement is still accepted.
        run.cardAtMeasure = [&](int n) { return n == 20 ? std::optional<QRectF>(card) : std::nullopt; };
        run.start();
        ASSERT_EQ(run.answers.size(), 1u);
        EXPECT_EQ(run.answers[0], card);
    }
    {
        SearchRun run; // the return was given up: the search ends without an answer
        // The wish is dropped during the third measurement, so there must be no fourth and not
        // even an empty answer.
        run.cardAtMeasure = [&](int n) {
            if (n == 3)
                run.wanted = false;
            return std::nullopt;
        };
        run.start();
        EXPECT_TRUE(run.answers.empty());
        EXPECT_EQ(run.measures, 3);
    }
}

} // namespace
