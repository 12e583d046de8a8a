import QtQuick
import OrvexDeck

// The humanoid controller's last failure under a panel, in small danger-coloured type;
// it takes no room without one.
Text {
    property DovrelController controller: null

    objectName: "dovrel-error-text"
    visible: text.length > 0
    height: visible ? implicitHeight + 8 : 0
    topPadding: visible ? 8 : 0
    text: controller !== null ? controller.errorMessage : ""
    wrapMode: Text.Wrap
    font.pixelSize: 12
    color: OrvexTheme.palette.danger
}
