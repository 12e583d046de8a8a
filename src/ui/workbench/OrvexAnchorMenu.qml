import QtQuick
import OrvexDeck

// A small menu that unfolds upwards out of its anchor (the content of this item): the
// panel grows from a circle the size of the anchor into a 196-wide list, its bottom-left
// corner 8 above the anchor's top-left corner. A tap on the anchor opens or closes it;
// while it is shown a transparent layer over the whole window takes every tap outside
// the panel and closes it, and Escape closes it. Choosing an entry starts the close and
// runs the entry's action at once.
//
// The menu is drawn in the window's content item (above the screens); the anchor's
// position is taken when the menu opens.
Item {
    id: menu

    property list<OrvexMenuAction> actions
    property real anchorSize: 38
    // Off when the anchor is itself a control (e.g. an icon button with a tooltip) that
    // calls toggle() on its own tap.
    property bool handlesAnchorTaps: true
    // What the open panel blurs: the screens beneath the layer the menu opens in.
    property Item backdrop: OrvexModalHost.backdrop
    default property alias anchorContent: anchorBox.data

    // 0 closed .. 1 open.
    property real progress: 0
    readonly property bool shown: _layer !== null
    readonly property bool hovered: anchorHover.hovered
    readonly property var geometry: OrvexAnchorMenuMath.at(progress, anchorSize, actions.length)
    property Item _layer: null

    function toggle() {
        if (shown)
            close()
        else
            open()
    }

    function open() {
        const host = menu.Window.contentItem
        if (!host)
            return
        if (_layer === null) {
            const origin = menu.mapToItem(host, 0, 0)
            _layer = layerComponent.createObject(host, { anchorX: origin.x, anchorY: origin.y })
        }
        _layer.forceActiveFocus()
        _animate(1, 460)
    }

    function close() {
        if (_layer === null)
            return
        _animate(0, 180)
    }

    function _animate(to, ms) {
        motion.stop()
        const duration = OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(ms)
        if (duration <= 0) {
            progress = to
            _settle()
            return
        }
        motion.to = to
        motion.duration = duration
        motion.start()
    }

    // A finished close hides the menu.
    function _settle() {
        if (progress <= 0 && _layer !== null) {
            // Out of the way at once: destruction waits for the event loop.
            _layer.visible = false
            _layer.enabled = false
            _layer.destroy()
            _layer = null
        }
    }

    function _run(action) {
        close()
        if (action && typeof action.action === "function")
            action.action()
    }

    implicitWidth: anchorSize
    implicitHeight: anchorSize

    Component.onDestruction: if (_layer !== null) _layer.destroy()

    NumberAnimation {
        id: motion
        target: menu
        property: "progress"
        easing.type: Easing.Bezier
        easing.bezierCurve: OrvexPageMotion.pageCurve
        onFinished: menu._settle()
    }

    Item {
        id: anchorBox
        anchors.fill: parent
        opacity: anchorHover.hovered ? 0.88 : 1
    }

    HoverHandler {
        id: anchorHover
        cursorShape: Qt.PointingHandCursor
    }

    MouseArea {
        anchors.fill: parent
        enabled: menu.handlesAnchorTaps
        cursorShape: Qt.PointingHandCursor
        onClicked: menu.toggle()
    }

    Component {
        id: layerComponent

        FocusScope {
            id: layer

            property real anchorX
            property real anchorY
            readonly property var g: menu.geometry

            objectName: "orvex-anchor-menu-layer"
            anchors.fill: parent
            z: 1000
            focus: true
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Escape) {
                    event.accepted = true
                    menu.close()
                }
            }

            MouseArea {
                objectName: "orvex-anchor-menu-outside"
                anchors.fill: parent
                acceptedButtons: Qt.AllButtons
                onPressed: menu.close()
            }

            OrvexSoftShadow {
                x: panel.x
                y: panel.y
                width: panel.width
                height: panel.height
                cornerRadius: panel.radius
                verticalOffset: 4
                blurRadius: 12
                color: Qt.rgba(0, 0, 0, 0.18)
                opacity: panel.opacity
            }
            OrvexBackdropBlur {
                objectName: "orvex-anchor-menu-blur"
                x: panel.x
                y: panel.y
                width: panel.width
                height: panel.height
                visible: !panel.opaque && OrvexAccessibility.glassBlurEnabled
                source: menu.backdrop
                sigma: 18
                cornerRadius: panel.radius
                opacity: panel.opacity
            }

            Rectangle {
                id: panel
                objectName: "orvex-anchor-menu-panel"
                readonly property bool opaque: OrvexAccessibility.prefersOpaqueMaterials
                readonly property color surface: OrvexTheme.colors.surface
                x: layer.anchorX
                y: layer.anchorY - 8 - height
                width: layer.g.width
                height: layer.g.height
                radius: layer.g.radius
                opacity: layer.g.panelOpacity
                color: opaque ? surface : Qt.rgba(surface.r, surface.g, surface.b, OrvexTheme.dark ? 0.58 : 0.70)
                border.width: 1
                border.color: OrvexTheme.colors.border
                clip: true

                // Taps on the panel stay on the panel.
                MouseArea { anchors.fill: parent }

                Column {
                    objectName: "orvex-anchor-menu-content"
                    x: layer.g.contentOffset
                    y: panel.height - height
                    width: 196
                    height: layer.g.menuHeight
                    topPadding: 6
                    bottomPadding: 6
                    opacity: layer.g.contentOpacity

                    Repeater {
                        model: menu.actions.length
                        delegate: OrvexTapTarget {
                            id: row
                            required property int index
                            readonly property OrvexMenuAction entry: menu.actions[index]
                            readonly property color tint: entry.selected ? OrvexTheme.palette.accent
                                                                         : OrvexTheme.palette.textTertiary
                            objectName: "orvex-anchor-menu-item-" + index
                            x: 6
                            width: 196 - 12
                            height: 34
                            onTap: () => menu._run(row.entry)
                            semanticLabel: entry.label
                            selected: entry.selected
                            borderRadius: 4
                            pressedScale: 0.98

                            Rectangle {
                                anchors.fill: parent
                                radius: 4
                                color: row.hovered ? OrvexTheme.colors.fill : "transparent"
                            }
                            Row {
                                x: 10
                                width: parent.width - 20
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 9
                                Text {
                                    Accessible.ignored: true
                                    anchors.verticalCenter: parent.verticalCenter
                                    font.family: OrvexIcons.family
                                    font.pixelSize: 15
                                    text: OrvexIcons.glyph(row.entry.icon)
                                    color: row.tint
                                }
                                Text {
                                    Accessible.ignored: true
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width - 15 - 9 - (check.visible ? check.width + 9 : 0)
                                    elide: Text.ElideRight
                                    font.pixelSize: 12
                                    font.weight: row.entry.selected ? Font.DemiBold : Font.Medium
                                    text: row.entry.label
                                    color: row.entry.selected ? OrvexTheme.palette.accent : OrvexTheme.palette.textPrimary
                                }
                                Text {
                                    id: check
                                    objectName: "orvex-anchor-menu-check"
                                    Accessible.ignored: true
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: row.entry.selected
                                    font.family: OrvexIcons.family
                                    font.pixelSize: 14
                                    text: OrvexIcons.glyph(0xE06C)
                                    color: OrvexTheme.palette.accent
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
