/*
 * Draws the two decoration tables with a seeded generator the first time each is asked for, then
 * hands out references to the same lists, so the pattern is identical in every run.
 */
#include "agent/panel/agent_reasoning_effect_tables.h"

#include <cstdint>

namespace {

// The linear congruential generator the tables are drawn from: state / 2^31 per draw.
class ReasoningEffectRandom {
public:
    explicit ReasoningEffectRandom(std::uint64_t seed) : state_(seed) {}
    double next()
    {
        // The state stays below 2^31, so the product stays under about 2.4e18 and fits in 64 bits
        // without wrapping.
        state_ = (state_ * 1103515245ULL + 12345ULL) % 2147483648ULL;
        return double(state_) / 2147483648.0;
    }

private:
    std::uint64_t state_;
};

} // namespace

const QList<AgentReasoningSpark> &agentReasoningSparks()
{
    static const QList<AgentReasoningSpark> sparks = [] {
        ReasoningEffectRandom random(20260710);
        QList<AgentReasoningSpark> made;
        for (int i = 0; i < 14; ++i) {
            AgentReasoningSpark spark{};
            // Each spark takes its four draws in this order; reordering or adding one changes all
            // the sparks that follow.
            spark.xPercent = random.next() * 92 + 8;
            spark.row = int(random.next() * 5);
            spark.phase = -random.next() * 1.4;
            spark.period = random.next() * 0.7 + 1.05;
            made.append(spark);
        }
        return made;
    }();
    return sparks;
}

const QList<AgentReasoningMosaicCell> &agentReasoningMosaicCells()
{
    static const QList<AgentReasoningMosaicCell> cells = [] {
        ReasoningEffectRandom random(774411);
        QList<AgentReasoningMosaicCell> made;
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 32; ++column) {
                // A skipped cell uses one draw and a kept one two, so another threshold also moves
                // the later cells. About 58% of the 160 cells stay, with alpha from 0.07 to 0.37.
                if (random.next() < 0.42)
                    continue;
                made.append({column, row, random.next() * 0.3 + 0.07});
            }
        return made;
    }();
    return cells;
}
