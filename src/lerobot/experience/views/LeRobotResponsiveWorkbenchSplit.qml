import QtQuick
import OrvexDeck

// A main view and a side view: side by side, top-aligned, from the breakpoint on (the
// side at its fixed width, the main view taking the rest); stacked at full width below
// it. sideFirst puts the side view to the left, or above when stacked.
Item {
    id: split

    property Item main: null
    property Item side: null
    property real sideWidth: 260
    property real breakpoint: 760
    property real gap: 24
    property bool sideFirst: false

    readonly property bool stacked: width < breakpoint
    readonly property Item _first: sideFirst ? side : main
    readonly property Item _second: sideFirst ? main : side

    function _widthOf(item) {
        if (split.stacked)
            return split.width
        return item === split.side ? split.sideWidth : Math.max(0, split.width - split.sideWidth - split.gap)
    }
    function _place(item) {
        if (!item)
            return
        item.parent = split
        item.width = Qt.binding(() => split._widthOf(item))
        item.x = Qt.binding(() => !split.stacked && item === split._second
                                  ? split._widthOf(split._first) + split.gap : 0)
        item.y = Qt.binding(() => split.stacked && item === split._second && split._first
                                  ? split._first.height + split.gap : 0)
    }

    implicitHeight: stacked ? (_first ? _first.height : 0) + gap + (_second ? _second.height : 0)
                            : Math.max(main ? main.height : 0, side ? side.height : 0)
    height: implicitHeight
    onMainChanged: _place(main)
    onSideChanged: _place(side)
    Component.onCompleted: {
        _place(main)
        _place(side)
    }
}
