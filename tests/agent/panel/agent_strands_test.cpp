/*
 * Steps AgentVoiceLevelFollower through simulated time and compares its output with the expected
 * rates. Levels go in through setLevel; each step measures the room for the first 0.9 s of
 * listening, then moves the floor and drives the speaking envelope by how far the level rises
 * above it. The last test covers the numeric lists that turn such an envelope into a shape.
 */
#include "agent/panel/agent_voice_level_follower.h"

#include <gtest/gtest.h>

// The strands' voice follower and the preset numbers handed to the strands view.
namespace {

constexpr double kFrame = 0.016;

void run(AgentVoiceLevelFollower &follower, double seconds)
{
    // The 1e-9 keeps rounding in the summed time from adding a frame: 0.88 s is exactly 55 frames.
    // Other durations round up, so 0.9 s runs 57 frames, or 0.912 s, and ends past the
    // calibration.
    for (double t = 0; t < seconds - 1e-9; t += kFrame)
        follower.step(kFrame);
}

TEST(AgentStrandsFollower, StopsAtOnceWhenQuietAndNotListening)
{
    AgentVoiceLevelFollower follower;
    EXPECT_TRUE(follower.ticking()) << "a new view starts its ticker";
    follower.tickAt(0.5);
    EXPECT_FALSE(follower.ticking()) << "and stops it on the first frame";
    EXPECT_DOUBLE_EQ(follower.floor(), 1.0);
    follower.setTransitionMoving(true);
    EXPECT_TRUE(follower.ticking()) << "the look's transition asks for frames again";
}

TEST(AgentStrandsFollower, CalibratesThenFollowsTheVoiceAtItsRates)
{
    AgentVoiceLevelFollower follower;
    follower.setListening(true);
    follower.setLevel(0.5);
    run(follower, 0.88);
    EXPECT_DOUBLE_EQ(follower.speaking(), 0.0) << "no drive during the 0.9 s calibration";
    run(follower, 0.1);
    EXPECT_NEAR(follower.floor(), 0.5, 1e-3) << "the floor is the measured room level";
    run(follower, 1.0);
    EXPECT_LT(follower.speaking(), 0.004) << "a constant level never raises the envelope";

    // A loud word over a floor of 0.1: drive 1, rising at 14 per second.
    follower.setLevel(0.1);
    // One quiet frame brings the floor down from 0.5 to 0.1; without it the next level of 0.5
    // would not rise above the floor.
    follower.step(kFrame);
    EXPECT_DOUBLE_EQ(follower.floor(), 0.1) << "the floor follows the level down at once";
    follower.setLevel(0.5);
    follower.step(0.05);
    // 0.05 s at 14 per second covers 0.7 of the way from about 0 to 1.
    EXPECT_NEAR(follower.speaking(), 0.05 * 14, 1e-3);
    run(follower, 0.5);
    const double high = follower.speaking();
    EXPECT_GT(high, 0.99);
    follower.setLevel(0.1);
    follower.step(0.1);
    // With the drive at 0 the envelope loses 0.1 * 5 = half its height.
    EXPECT_NEAR(follower.speaking(), high - high * 0.1 * 5, 1e-3) << "falling at 5 per second";
}

TEST(AgentStrandsFollower, RaisesTheFloorSlowlyUnderSteadyNoise)
{
    AgentVoiceLevelFollower follower;
    follower.setListening(true);
    follower.setLevel(0.0);
    run(follower, 0.9);
    EXPECT_DOUBLE_EQ(follower.floor(), 0.0) << "silence: nothing above 0.02 was measured";
    follower.setLevel(0.3);
    // Upwards the floor is rate-limited: one second lifts it by 0.05, not to 0.3.
    follower.step(1.0);
    EXPECT_NEAR(follower.floor(), 0.05, 1e-9) << "0.05 per second";
    follower.step(1.0);
    EXPECT_NEAR(follower.floor(), 0.10, 1e-9);
    follower.setListening(false);
    follower.step(kFrame);
    EXPECT_DOUBLE_EQ(follower.floor(), 1.0);
}

TEST(AgentStrandsShapes, RestAsThePresetAndTurnIntoTheVoiceWave)
{
    const QVariantList rest = AgentStrandsShapes::voice(0, 0, 0.76, 0, 12);
    EXPECT_EQ(rest, AgentStrandsShapes::preset(0.76, 0, 12, 0)) << "at rest the voice look is the preset";
    EXPECT_EQ(rest.size(), 19);
    const QVariantList wave = AgentStrandsShapes::voice(1, 1, 1.5, 0, 22);
    EXPECT_DOUBLE_EQ(wave[0].toDouble(), 2.6);
    EXPECT_DOUBLE_EQ(wave[1].toDouble(), 1.55 + 0.14);
    EXPECT_DOUBLE_EQ(wave[2].toDouble(), 3.8);
    EXPECT_DOUBLE_EQ(wave[8].toDouble(), 0.72 + 0.3);
    const QVariantList half = AgentStrandsShapes::voice(0.5, 1, 1, 0, 12);
    // Entry 1 is 1.69 in the full wave, so a plain blend of both looks would not be 0 here.
    EXPECT_DOUBLE_EQ(half[1].toDouble(), 0.0) << "mid-way the ring has gone and the wave not yet come";
    EXPECT_NEAR(AgentStrandsShapes::emphasized(0), 0.0, 1e-9);
    // The easing is steep at the start, with two fifths of the way done after a sixth of the time.
    EXPECT_NEAR(AgentStrandsShapes::emphasized(0.166666), 0.4, 1e-6);
    EXPECT_NEAR(AgentStrandsShapes::emphasized(1), 1.0, 1e-9);
}

} // namespace
