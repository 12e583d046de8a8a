import QtQuick
import OrvexDeck

// Three equal thin bars: those up to the current step in the accent.
Row {
    id: header

    property bool isIOS: false
    property int step: 0

    objectName: "mobile-setup-step-header"
    spacing: 6
    height: 4

    MobileSetupColors { id: colors; isIOS: header.isIOS }

    Repeater {
        model: 3
        delegate: Rectangle {
            required property int index
            objectName: "mobile-setup-step-bar-" + index
            width: (header.width - header.spacing * 2) / 3
            height: header.height
            radius: height / 2
            color: index <= header.step ? colors.accent : colors.neutral
            Behavior on color { ColorAnimation { duration: colors.motion } }
        }
    }
}
