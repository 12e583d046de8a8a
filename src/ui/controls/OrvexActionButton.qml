import QtQuick
import OrvexDeck

// The labelled button of every screen: a role (colour family) and an appearance
// (filled, outlined, plain). `onPressed` is its callback; null or `busy` disables it.
// Optional colours are null when not given. Only the outlined appearance shows a focus
// ring (its border); filled and plain buttons keep a transparent border of the same size.
OrvexTapTarget {
    id: button

    property string label
    property var onPressed: null
    property int role: OrvexActionRole.Primary
    property int appearance: OrvexActionAppearance.Filled
    // An icon code point, or 0 for none.
    property int icon: 0
    property bool busy: false
    property real minHeight: 32
    property real minWidth: 0
    property real horizontalInset: 12
    property var foregroundColor: null
    property var disabledForegroundColor: null
    property var backgroundColor: null
    property var hoverBackgroundColor: null
    property var pressedBackgroundColor: null
    property var borderColor: null
    property var hoverBorderColor: null
    // An OrvexTextStyle for the label, or null for the theme's label-large style at
    // weight 500 (plain) or 600; its colour is always the foreground colour.
    property var textStyle: null
    property int iconPosition: OrvexButtonIconPosition.Leading

    readonly property color foreground: _foreground()
    readonly property color background: _background()
    readonly property color borderColorShown: _border()

    function _alpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }
    function _given(c) { return c !== null && c !== undefined }

    function _roleColor() {
        const p = OrvexTheme.palette
        return role === OrvexActionRole.Primary ? p.accent
             : role === OrvexActionRole.Secondary ? p.textPrimary : p.danger
    }
    function _roleFill() {
        if (_given(backgroundColor))
            return backgroundColor
        const p = OrvexTheme.palette
        return role === OrvexActionRole.Primary ? p.accent
             : role === OrvexActionRole.Secondary ? p.fill : p.danger
    }
    function _foreground() {
        const p = OrvexTheme.palette
        if (!interactive)
            return _given(disabledForegroundColor) ? disabledForegroundColor : p.placeholder
        if (_given(foregroundColor))
            return foregroundColor
        if (appearance === OrvexActionAppearance.Filled)
            return role === OrvexActionRole.Secondary ? p.textPrimary : p.onAccent
        return _roleColor()
    }
    function _background() {
        const p = OrvexTheme.palette
        if (!interactive)
            return appearance === OrvexActionAppearance.Filled ? _alpha(_roleFill(), 0.32) : Qt.rgba(0, 0, 0, 0)
        if (_given(backgroundColor)) {
            if (pressed)
                return _given(pressedBackgroundColor) ? pressedBackgroundColor : _alpha(backgroundColor, 0.76)
            if (hovered)
                return _given(hoverBackgroundColor) ? hoverBackgroundColor : _alpha(backgroundColor, 0.88)
            return backgroundColor
        }
        if (appearance === OrvexActionAppearance.Filled)
            return _alpha(_roleFill(), pressed ? 0.76 : hovered ? 0.88 : 1.0)
        if (role === OrvexActionRole.Destructive)
            return pressed ? _alpha(p.dangerBackground, 0.9) : hovered ? p.dangerBackground : _alpha(p.fill, 0)
        if (role === OrvexActionRole.Primary)
            return pressed ? p.fillStrong : hovered ? p.accentSoft : _alpha(p.fill, 0)
        return pressed ? p.fillStrong : hovered ? p.fill : _alpha(p.fill, 0)
    }
    function _border() {
        const p = OrvexTheme.palette
        if (appearance !== OrvexActionAppearance.Outlined)
            return Qt.rgba(0, 0, 0, 0)
        if (focusHighlighted)
            return p.focusRing
        if (hovered && _given(hoverBorderColor))
            return hoverBorderColor
        if (_given(borderColor))
            return borderColor
        return hovered && role === OrvexActionRole.Destructive ? p.dangerBorder : p.border
    }

    readonly property var _labelStyle: textStyle ? textStyle
        : OrvexTextStyles.withWeight(OrvexTheme.data.textTheme.labelLarge,
                                     appearance === OrvexActionAppearance.Plain ? Font.Medium : Font.DemiBold)
    readonly property real _sideWidth: (leadingSlot.visible ? leadingSlot.width + row.spacing : 0)
        + (trailingIcon.visible ? trailingIcon.implicitWidth + row.spacing : 0)

    onTap: typeof onPressed === "function" && !busy ? onPressed : null
    semanticLabel: label
    borderRadius: 7
    pressedScale: 0.97
    drawsFocusRing: false
    pointerExitCancelsPress: true
    implicitWidth: Math.max(minWidth, _sideWidth + labelText.implicitWidth + 2 * horizontalInset + 2)
    implicitHeight: Math.max(minHeight, labelText.height + 2)

    readonly property int _fadeMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(140)

    Rectangle {
        objectName: "orvex-action-button-box"
        anchors.fill: parent
        radius: button.borderRadius
        color: button.background
        border.width: 1
        border.color: button.borderColorShown
        Behavior on color { ColorAnimation { duration: button._fadeMs; easing.type: Easing.OutCubic } }
        Behavior on border.color { ColorAnimation { duration: button._fadeMs; easing.type: Easing.OutCubic } }

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6

            // The spinner while busy, else a leading icon.
            Item {
                id: leadingSlot
                visible: button.busy || (button.icon !== 0 && button.iconPosition === OrvexButtonIconPosition.Leading)
                anchors.verticalCenter: parent.verticalCenter
                width: button.busy ? 14 : leadingIcon.implicitWidth
                height: button.busy ? 14 : leadingIcon.implicitHeight

                OrvexSpinner {
                    objectName: "orvex-action-button-spinner"
                    Accessible.ignored: true
                    visible: button.busy
                    size: 14
                    color: button.foreground
                }
                Text {
                    id: leadingIcon
                    objectName: "orvex-action-button-leading-icon"
                    Accessible.ignored: true
                    visible: !button.busy
                    font.family: OrvexIcons.family
                    font.pixelSize: 15
                    text: OrvexIcons.glyph(button.icon)
                    color: button.foreground
                }
            }
            Text {
                id: labelText
                objectName: "orvex-action-button-label"
                Accessible.ignored: true
                anchors.verticalCenter: parent.verticalCenter
                // The label gives way first when the button is narrower than its content.
                width: Math.min(implicitWidth,
                                Math.max(0, button.width - 2 * button.horizontalInset - 2 - button._sideWidth))
                text: button.label
                font: button._labelStyle.font
                color: button.foreground
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                lineHeightMode: button._labelStyle.lineHeight > 0 ? Text.FixedHeight : Text.ProportionalHeight
                lineHeight: button._labelStyle.lineHeight > 0 ? button._labelStyle.lineHeight : 1
            }
            Text {
                id: trailingIcon
                objectName: "orvex-action-button-trailing-icon"
                Accessible.ignored: true
                visible: button.icon !== 0 && button.iconPosition === OrvexButtonIconPosition.Trailing
                anchors.verticalCenter: parent.verticalCenter
                font.family: OrvexIcons.family
                font.pixelSize: 15
                text: OrvexIcons.glyph(button.icon)
                color: button.foreground
            }
        }
    }
}
