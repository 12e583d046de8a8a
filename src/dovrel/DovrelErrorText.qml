import QtQuick
import OrvexDeck

// The humanoid controller's last failure under a panel, in small danger-coloured type;
// hidden (no room in a column) without one.
Text {
    property DovrelController controller: null

    objectName: "dovrel-error-text"
    visible: text.length > 0
    topPadding: 8
    text: controller !== null ? controller.errorMessage : ""
    wrapMode: Text.Wrap
    font.pixelSize: 12
    color: OrvexTheme.palette.danger
}
