import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import OrvexDeck

// A vertical list of rows built on demand by index, with hover and keyboard selection,
// soft fades at the edges while there is more to scroll, a thin scrollbar, and rows
// that fade and grow in as they come into view.
//
// itemBuilder (a Component) is given `index` and `selected`; Enter on the selected row
// calls onActivate(index).
Item {
    id: list

    property int itemCount: 0
    property Component itemBuilder
    property var onActivate: null
    property real spacing: 6
    property real fadeExtent: 44
    property int maxVisibleItems: 5
    property real itemExtent: 64
    property bool fitToItems: true

    property int selectedIndex: -1
    property real topFade: 0
    property real bottomFade: 0
    readonly property alias view: listView

    readonly property int shownRows: Math.min(itemCount, maxVisibleItems)
    implicitHeight: fitToItems && itemCount >= 1 ? shownRows * itemExtent + (shownRows - 1) * spacing : 0

    function select(index, keyboard) {
        if (index < 0 || index >= itemCount)
            return
        selectedIndex = index
        if (keyboard)
            scrollIntoView(index)
    }

    // Centres a row, easing out over 220 ms (at once without animations).
    function scrollIntoView(index) {
        const row = listView.itemAtIndex(index)
        const rowTop = row ? row.y : index * (itemExtent + spacing)
        const rowHeight = row ? row.height : itemExtent
        const maxY = Math.max(0, listView.contentHeight - listView.height)
        const target = Math.max(0, Math.min(maxY, rowTop + rowHeight / 2 - listView.height / 2))
        scroller.stop()
        scroller.to = target
        scroller.duration = OrvexPageMotion.animationsDisabled ? 0 : 220
        scroller.start()
    }

    function handleKey(event) {
        if (event.isAutoRepeat)
            return false
        if (event.key === Qt.Key_Down) {
            select(selectedIndex + 1, true)
            return true
        }
        if (event.key === Qt.Key_Up) {
            select(Math.max(selectedIndex - 1, 0), true)
            return true
        }
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            if (selectedIndex >= 0 && selectedIndex < itemCount) {
                if (typeof onActivate === "function")
                    onActivate(selectedIndex)
                return true
            }
        }
        return false
    }

    function updateFades() {
        const offset = listView.contentY - listView.originY
        const maxOffset = Math.max(0, listView.contentHeight - listView.height)
        topFade = Math.max(0, Math.min(1, offset / 50))
        bottomFade = maxOffset > 0 ? Math.max(0, Math.min(1, (maxOffset - offset) / 50)) : 0
    }

    Keys.onPressed: function(event) { event.accepted = list.handleKey(event) }

    NumberAnimation {
        id: scroller
        target: listView
        property: "contentY"
        easing.type: Easing.OutCubic
    }

    ListView {
        id: listView
        anchors.fill: parent
        model: list.itemCount
        spacing: list.spacing
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        onContentYChanged: list.updateFades()
        onContentHeightChanged: list.updateFades()
        onHeightChanged: list.updateFades()
        Component.onCompleted: list.updateFades()

        // The edge fades: the content is drawn through a vertical opacity mask.
        layer.enabled: list.topFade > 0 || list.bottomFade > 0
        layer.effect: OpacityMask {
            maskSource: Rectangle {
                width: listView.width
                height: listView.height
                readonly property real stop: height > 0 ? Math.max(0, Math.min(0.45, list.fadeExtent / height)) : 0
                gradient: Gradient {
                    GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 1 - list.topFade) }
                    GradientStop { position: parent.stop; color: "black" }
                    GradientStop { position: 1 - parent.stop; color: "black" }
                    GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 1 - list.bottomFade) }
                }
            }
        }

        ScrollBar.vertical: ScrollBar {
            id: bar
            policy: ScrollBar.AsNeeded
            width: 4 + 2
            topPadding: 6
            bottomPadding: 6
            rightPadding: 2
            minimumSize: listView.height > 0 ? 18 / listView.height : 0
            contentItem: Rectangle {
                implicitWidth: 4
                radius: 2
                color: OrvexTheme.colors.textPrimary
                opacity: bar.size < 1 ? 0.22 : 0
            }
            background: null
        }

        delegate: Item {
            id: row

            required property int index
            // Visible once at least half of the row lies inside the viewport.
            property bool entered: false

            width: ListView.view.width
            height: content.item ? content.item.implicitHeight || list.itemExtent : list.itemExtent

            function measure() {
                // A deferred call may arrive after the list has gone.
                if (!listView || height <= 0)
                    return
                const y = row.y - listView.contentY
                const viewport = listView.height
                const top = Math.max(0, Math.min(viewport, y))
                const bottom = Math.max(0, Math.min(viewport, y + height))
                entered = (bottom - top) / height >= 0.5
            }
            Connections {
                target: listView
                function onContentYChanged() { row.measure() }
                function onHeightChanged() { row.measure() }
            }
            Component.onCompleted: Qt.callLater(row.measure)

            opacity: entered ? 1 : 0
            scale: entered ? 1 : 0.7
            Behavior on opacity { NumberAnimation { duration: OrvexPageMotion.animationsDisabled ? 0 : 200; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }
            Behavior on scale { NumberAnimation { duration: OrvexPageMotion.animationsDisabled ? 0 : 200; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }

            HoverHandler {
                onHoveredChanged: if (hovered) list.select(row.index, false)
            }

            Loader {
                id: content
                width: parent.width
                sourceComponent: list.itemBuilder
                onLoaded: {
                    item.index = Qt.binding(function() { return row.index })
                    item.selected = Qt.binding(function() { return list.selectedIndex === row.index })
                }
            }
        }
    }
}
