import QtQuick
import OrvexDeck

// The strands wrapped around a firmware card as its border while they rest on it.
OrvexStrands {
    objectName: "agent-strands-orbit"
    integerParameter: 3
    colors: ["#16A0F9", "#F98E27", "#7C3AED"]
    shape: AgentStrandsShapes.preset(0.6, 1, 0, 1)
    enabled: false
}
