import QtQuick
import OrvexDeck

// The completion asked for with the toolbar's button: its progress, the suggestion on
// one or two lines with "接受", or that none fitted; a cross drops it. Takes no space
// while there is nothing to show.
MobileGlassSurface {
    id: bar

    property bool isIOS: false
    property MobileCodePanelController controller: null

    readonly property MobileCodeColors colors: MobileCodeColors { isIOS: bar.isIOS }
    readonly property bool shown: controller ? controller.completionBarVisible : false

    objectName: "mobile-code-completion-bar"
    visible: shown
    radius: 12
    implicitHeight: shown ? Math.max(text.implicitHeight + 20, 44) : 0

    Text {
        id: icon
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        font.family: OrvexIcons.family
        font.pixelSize: 17
        text: OrvexIcons.glyph(0xE412) // sparkles
        color: bar.colors.secondary
    }
    Text {
        id: text
        objectName: "mobile-code-completion-text"
        anchors.left: icon.right
        anchors.leftMargin: 9
        anchors.right: accept.left
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        text: bar.controller ? bar.controller.completionText : ""
        wrapMode: Text.WrapAnywhere
        maximumLineCount: 2
        elide: Text.ElideRight
        font: bar.controller && bar.controller.completionHasPreview ? OrvexTextStyles.monospace(12.5, 1.2).font
                                                                    : OrvexTextStyles.style(12.5, Font.Normal, 0, 1.2).font
        color: bar.controller && bar.controller.completionHasPreview ? bar.colors.label : bar.colors.secondary
    }
    // Anchored: the bar shows and changes at once, before a row would be laid out again.
    MobileCodeIconButton {
        id: dismiss
        objectName: "mobile-code-completion-dismiss"
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        isIOS: bar.isIOS
        glyph: 0xE1B2 // x
        glyphSize: 15
        tint: bar.colors.secondary
        tooltip: "关闭补全"
        onPressed: () => bar.controller.dismissCompletion()
    }
    MobileTextButton {
        id: accept
        objectName: "mobile-code-completion-accept"
        anchors.right: dismiss.left
        anchors.verticalCenter: parent.verticalCenter
        width: visible ? implicitWidth : 0
        visible: bar.controller ? bar.controller.completionCanAccept : false
        isIOS: bar.isIOS
        label: "接受"
        onPressed: () => bar.controller.acceptCompletion()
    }
}
