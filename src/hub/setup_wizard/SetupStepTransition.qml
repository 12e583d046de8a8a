import QtQuick
import OrvexDeck

// Fades the new step's content in over the old one (250 ms, ease-out) whenever the step
// changes; the outgoing content stays built until its fade ends.
OrvexFadePageSwitcher {
    property int stepIndex: 0
    property Component content: null

    stackKey: "jetson-setup-steps"
    pageKey: stepIndex
    page: content
    duration: 250
}
