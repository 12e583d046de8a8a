import QtQuick
import OrvexDeck

// The start-up warm-up: empty until the strands shader has been precached.
Item {
    objectName: "orvex-startup-warm-up"
    width: 0
    height: 0
}
