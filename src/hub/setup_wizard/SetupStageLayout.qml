import QtQuick

// Places a step's introduction and panel: side by side sharing the width 7 : 8 (48
// apart, the introduction centred vertically), or stacked, each taking half of the
// height (18 apart).
Item {
    id: layout

    property bool sideBySide: true
    property Item intro: null
    property Item panel: null

    readonly property real _introWidth: (width - 48) * 7 / 15
    readonly property real _half: (height - 18) / 2

    function place() {
        if (intro) {
            intro.parent = introSlot
            intro.anchors.fill = introSlot
        }
        if (panel) {
            panel.parent = panelSlot
            panel.anchors.fill = panelSlot
        }
    }
    onIntroChanged: place()
    onPanelChanged: place()
    Component.onCompleted: place()

    Item {
        id: introSlot
        x: 0
        width: layout.sideBySide ? layout._introWidth : layout.width
        height: layout.sideBySide ? Math.min(layout.height, layout.intro ? layout.intro.implicitHeight : 0) : layout._half
        y: layout.sideBySide ? (layout.height - height) / 2 : 0
    }
    Item {
        id: panelSlot
        x: layout.sideBySide ? layout._introWidth + 48 : 0
        y: layout.sideBySide ? 0 : layout._half + 18
        width: layout.sideBySide ? layout.width - layout._introWidth - 48 : layout.width
        height: layout.sideBySide ? layout.height : layout._half
    }
}
