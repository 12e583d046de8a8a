import QtQuick
import OrvexDeck

// Reserves a line of fixed height (the item's height) under a form or list and
// cross-fades an inline status message in and out of it. `message` is trimmed; blank
// means no message. A new text or a new tone is a new message: the old one fades out
// while the new one fades in (180 ms). With `onDismiss` the message carries a close
// button, which calls it; the owner removes the message by passing null.
Item {
    id: area

    property var message: null
    property int tone: OrvexToastTone.Neutral
    // An icon code point replacing the tone's, or 0.
    property int icon: 0
    property var onDismiss: null
    property string dismissKey: "orvex-status-dismiss"
    property int maxLines: 2
    property real horizontalPadding: 10
    property real verticalPadding: 7

    readonly property string trimmedMessage: typeof message === "string" ? message.trim() : ""
    readonly property string contentKey: trimmedMessage.length === 0
        ? "orvex-status-empty" : JSON.stringify(["orvex-status", trimmedMessage, tone])
    // The messages on screen, the incoming one last (an outgoing one stays until its fade ends).
    readonly property var shownContents: _contents

    property var _contents: []
    property string _shownKey: ""

    implicitWidth: 300
    implicitHeight: 34

    function _fadeMs() { return OrvexPageMotion.duration(180) }

    function _retire(content) {
        _contents = _contents.filter(c => c !== content)
        content.destroy()
    }

    function _sync() {
        if (contentKey === _shownKey)
            return
        _shownKey = contentKey
        const instant = _fadeMs() === 0
        for (const old of _contents) {
            if (old.leaving)
                continue
            if (instant)
                _retire(old)
            else
                old.leave()
        }
        if (trimmedMessage.length === 0)
            return
        const incoming = inlineStatus.createObject(area, {
            text: trimmedMessage,
            toneValue: tone,
            opacity: instant ? 1 : 0,
        })
        _contents = _contents.concat([incoming])
        if (!instant)
            incoming.enter()
    }

    onContentKeyChanged: _sync()
    Component.onCompleted: _sync()

    // The tone's icon colour, background, border and glyph.
    function toneLook(value) {
        const p = OrvexTheme.palette
        switch (value) {
        case OrvexToastTone.Success:
            return { icon: p.success, background: p.successBackground, border: p.successBorder, glyph: 0xE226 }
        case OrvexToastTone.Warning:
            return { icon: p.warning, background: p.warningBackground, border: p.warningBorder, glyph: 0xE193 }
        case OrvexToastTone.Error:
            return { icon: p.danger, background: p.dangerBackground, border: p.dangerBorder, glyph: 0xE077 }
        default:
            return { icon: p.textSecondary, background: p.fill, border: p.border, glyph: 0xE0F9 }
        }
    }

    Component {
        id: inlineStatus

        Rectangle {
            id: status

            property string text
            property int toneValue
            property bool leaving: false
            readonly property var look: area.toneLook(toneValue)

            function enter() { fadeIn.start() }
            function leave() {
                leaving = true
                fadeIn.stop()
                fadeOut.start()
            }

            objectName: "orvex-inline-status"
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            width: area.width
            height: Math.min(area.height, content.implicitHeight + 2 * area.verticalPadding)
            color: look.background
            border.width: 1
            border.color: look.border
            radius: 9

            Accessible.role: Accessible.AlertMessage
            Accessible.name: text

            NumberAnimation {
                id: fadeIn
                target: status
                property: "opacity"
                to: 1
                duration: area._fadeMs()
                easing.type: Easing.OutCubic
            }
            NumberAnimation {
                id: fadeOut
                target: status
                property: "opacity"
                to: 0
                duration: area._fadeMs()
                easing.type: Easing.InCubic
                onFinished: area._retire(status)
            }

            Item {
                id: content
                x: area.horizontalPadding
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 2 * area.horizontalPadding
                implicitHeight: Math.max(toneIcon.implicitHeight, messageText.height, dismiss.visible ? dismiss.height : 0)
                height: implicitHeight

                Text {
                    id: toneIcon
                    anchors.verticalCenter: parent.verticalCenter
                    font.family: OrvexIcons.family
                    font.pixelSize: 16
                    text: OrvexIcons.glyph(area.icon !== 0 ? area.icon : status.look.glyph)
                    color: status.look.icon
                }
                Text {
                    id: messageText
                    objectName: "orvex-inline-status-text"
                    readonly property var textStyle: OrvexTextStyles.style(12, Font.Medium, 0, 1.25)
                    anchors.verticalCenter: parent.verticalCenter
                    x: toneIcon.width + 8
                    width: Math.max(0, content.width - x - (dismiss.visible ? dismiss.width + 6 : 0))
                    text: status.text
                    font: textStyle.font
                    lineHeightMode: Text.FixedHeight
                    lineHeight: textStyle.lineHeight
                    color: OrvexTheme.palette.textPrimary
                    wrapMode: Text.Wrap
                    maximumLineCount: area.maxLines
                    elide: Text.ElideRight
                }
                OrvexIconButton {
                    id: dismiss
                    objectName: area.dismissKey.length > 0 ? area.dismissKey : "orvex-status-dismiss"
                    visible: typeof area.onDismiss === "function"
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.right: parent.right
                    icon: 0xE1B2
                    tooltip: "关闭提示"
                    size: 26
                    iconSize: 15
                    color: OrvexTheme.palette.textTertiary
                    highlightColor: OrvexTheme.palette.fillStrong
                    onPressed: typeof area.onDismiss === "function" ? area.onDismiss : null
                }
            }
        }
    }
}
