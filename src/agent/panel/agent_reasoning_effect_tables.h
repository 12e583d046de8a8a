#pragma once

#include <QList>

// One spark of the top reasoning level's effect: where it sits (percent of the effect
// area, 8 to 100), its row (0 to 4), and its cycle (phase -1.4 to 0 s, period 1.05 to 1.75 s).
struct AgentReasoningSpark {
    double xPercent;
    int row;
    double phase;
    double period;
};

// One lit cell of the effect's 32 by 5 mosaic.
struct AgentReasoningMosaicCell {
    int column;
    int row;
    double alpha;
};

// Both tables are drawn from fixed seeds once and shared by every track.
const QList<AgentReasoningSpark> &agentReasoningSparks();
const QList<AgentReasoningMosaicCell> &agentReasoningMosaicCells();
