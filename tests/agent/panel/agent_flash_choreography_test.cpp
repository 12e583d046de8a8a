// Where the panel's strands go as the board agent's flash state changes, and the path
// of their flights.
#include "agent/panel/agent_firmware_card_texts.h"
#include "agent/panel/agent_flash_choreography.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

const std::optional<QString> kNone;
const std::optional<QString> kA = QStringLiteral("fw_a");
const std::optional<QString> kB = QStringLiteral("fw_b");

TEST(AgentFlashChoreographyTest, AWaitingRecordDrawsTheStrandsThereAndTheEndOfTheFlashSendsThemHome)
{
    AgentFlashChoreography strands;
    QSignalSpy settle(&strands, &AgentFlashChoreography::settleRequested);
    QSignalSpy home(&strands, &AgentFlashChoreography::homeRequested);

    strands.follow(kA, kNone);
    ASSERT_EQ(settle.size(), 1);
    EXPECT_EQ(settle[0][0].toString(), *kA);
    strands.follow(kA, kNone); // the same wait: nothing new
    EXPECT_EQ(settle.size(), 1);

    const int move = strands.flyToRecord(*kA, true);
    ASSERT_GE(move, 0);
    EXPECT_TRUE(strands.strandsInFlight());
    EXPECT_TRUE(strands.homeHidden());
    EXPECT_FALSE(strands.strandsAtRecord());
    strands.flightDone(move);
    EXPECT_TRUE(strands.strandsAtRecord());
    EXPECT_EQ(strands.strandsRecordId(), *kA);

    // Approved: the record is flashed and the strands stay on it.
    strands.follow(kNone, kA);
    EXPECT_TRUE(home.isEmpty());
    // Flashed: home, from the card.
    strands.follow(kNone, kNone);
    ASSERT_EQ(home.size(), 1);
    const int back = strands.flyHome(true);
    ASSERT_GE(back, 0);
    EXPECT_FALSE(strands.strandsAtRecord());
    EXPECT_TRUE(strands.strandsRecordId().isEmpty());
    strands.flightDone(back);
    EXPECT_FALSE(strands.homeHidden());
}

TEST(AgentFlashChoreographyTest, WithoutMotionOrDuringAFlightTheStrandsJumpAndNoFlightsStack)
{
    AgentFlashChoreography strands;
    // Without motion (no home box, animations off): on the card at once, home at once.
    EXPECT_EQ(strands.flyToRecord(*kA, false), -1);
    EXPECT_TRUE(strands.strandsAtRecord());
    EXPECT_EQ(strands.flyHome(false), -1);
    EXPECT_FALSE(strands.strandsAtRecord());
    EXPECT_FALSE(strands.homeHidden());

    // A send flight runs: a second one is refused, a move to a record lands at once.
    const int send = strands.startSendFlight();
    ASSERT_GE(send, 0);
    EXPECT_EQ(strands.startSendFlight(), -1);
    EXPECT_EQ(strands.flyToRecord(*kB, true), -1);
    EXPECT_TRUE(strands.strandsAtRecord());
    strands.flightDone(send);
    EXPECT_FALSE(strands.strandsInFlight());
    EXPECT_TRUE(strands.strandsAtRecord());
}

// Refused while the strands are still on their way to the card: they are home at once,
// and the flight's end does not put them on a card with no record (they would stay
// hidden, and no ring would show).
TEST(AgentFlashChoreographyTest, ARefusalMidFlightLeavesTheStrandsHomeWhenThatFlightEnds)
{
    AgentFlashChoreography strands;
    strands.follow(kA, kNone);
    const int move = strands.flyToRecord(*kA, true);
    strands.follow(kNone, kNone);
    EXPECT_EQ(strands.flyHome(true), -1); // a flight runs: home at once
    strands.flightDone(move);
    EXPECT_FALSE(strands.strandsAtRecord());
    EXPECT_FALSE(strands.homeHidden());
    EXPECT_TRUE(strands.strandsRecordId().isEmpty());
}

TEST(AgentFlashChoreographyTest, ANewWaitElsewhereMovesTheStrandsToThatRecord)
{
    AgentFlashChoreography strands;
    QSignalSpy settle(&strands, &AgentFlashChoreography::settleRequested);
    strands.follow(kA, kNone);
    strands.flightDone(strands.flyToRecord(*kA, true));
    strands.follow(kB, kNone);
    ASSERT_EQ(settle.size(), 2);
    EXPECT_EQ(settle[1][0].toString(), *kB);
    const int move = strands.flyToRecord(*kB, true);
    EXPECT_FALSE(strands.strandsAtRecord()); // the ring leaves the first card
    strands.flightDone(move);
    EXPECT_EQ(strands.strandsRecordId(), *kB);
}

TEST(AgentFlightPathTest, TheFlightBulgesFortyEightPixelsSidewaysAtMidway)
{
    const QRectF start(0, 0, 10, 10);  // centre (5, 5)
    const QRectF target(100, 0, 30, 30); // centre (115, 15)
    EXPECT_EQ(AgentFlightPath::rectAt(start, target, 0), start);
    EXPECT_EQ(AgentFlightPath::rectAt(start, target, 1), target);
    const QRectF mid = AgentFlightPath::rectAt(start, target, 0.5);
    EXPECT_NEAR(mid.width(), 20, 1e-9);
    // The normal of (110, 10) is (-10, 110) / its length.
    const double length = std::hypot(110.0, 10.0);
    EXPECT_NEAR(mid.center().x(), 60 - 10 / length * 48, 1e-9);
    EXPECT_NEAR(mid.center().y(), 10 + 110 / length * 48, 1e-9);
    // Coinciding centres: no bulge.
    EXPECT_EQ(AgentFlightPath::rectAt(start, start, 0.5), start);
    EXPECT_TRUE(AgentFlightPath::near(QRectF(0, 0, 10, 10), QRectF(0.4, 0.4, 10.4, 9.6)));
    EXPECT_FALSE(AgentFlightPath::near(QRectF(0, 0, 10, 10), QRectF(0.5, 0, 10, 10)));
}

TEST(AgentFirmwareCardTextsTest, SizesTimesAndShareNames)
{
    EXPECT_EQ(AgentFirmwareCardTexts::size(1023), QStringLiteral("1023 B"));
    EXPECT_EQ(AgentFirmwareCardTexts::size(1536), QStringLiteral("2 KB"));
    EXPECT_EQ(AgentFirmwareCardTexts::size(2048), QStringLiteral("2 KB"));
    EXPECT_EQ(AgentFirmwareCardTexts::size(1572864), QStringLiteral("1.5 MB"));

    const QDateTime now(QDate(2026, 5, 20), QTime(18, 0));
    EXPECT_EQ(AgentFirmwareCardTexts::buildTime(QDateTime(QDate(2026, 5, 20), QTime(9, 5)), now), QStringLiteral("09:05"));
    EXPECT_EQ(AgentFirmwareCardTexts::buildTime(QDateTime(QDate(2026, 3, 3), QTime(9, 5)), now),
              QStringLiteral("3月3日 09:05"));
    EXPECT_EQ(AgentFirmwareCardTexts::buildTime(QDateTime(QDate(2025, 5, 20), QTime(23, 59)), now),
              QStringLiteral("5月20日 23:59"));

    EXPECT_EQ(AgentFirmwareCardTexts::shareFileStem(QStringLiteral("a/b:c?d")), QStringLiteral("a_b_c_d"));
    EXPECT_EQ(AgentFirmwareCardTexts::shareFileStem(QStringLiteral(" \\/:*?\"<>| ")), QStringLiteral("orvexcode-firmware"));
    EXPECT_EQ(AgentFirmwareCardTexts::shareFileStem(QStringLiteral("___")), QStringLiteral("___"));
    EXPECT_EQ(AgentFirmwareCardTexts::shareFileStem(QStringLiteral("   ")), QStringLiteral("orvexcode-firmware"));
    EXPECT_EQ(AgentFirmwareCardTexts::shareFileStem(QStringLiteral(" LED 闪烁 ")), QStringLiteral("LED 闪烁"));
}

} // namespace
