import QtQuick

// Waits for the conversation to stand still before the strands leave it: three frames in
// a row with the same offset and extent (a list that is not shown counts as still), or
// the 61st frame, whichever comes first; then reports the record it waited for.
FrameAnimation {
    id: wait

    // The conversation's list (contentY, contentHeight, visible), or null.
    property var list: null
    property string recordId
    property int frames: 0
    property int stable: 0
    property var last: null

    signal settled(string recordId)

    function begin(id) {
        recordId = id
        frames = 0
        stable = 0
        last = null
        restart()
    }

    onTriggered: {
        frames += 1
        const now = list && list.visible ? [list.contentY, list.contentHeight] : null
        // The first reading of a shown list has nothing to compare with.
        if (!now || (last !== null && last[0] === now[0] && last[1] === now[1]))
            stable += 1
        else
            stable = 0
        last = now
        if (stable >= 2 || frames > 60) {
            stop()
            settled(recordId)
        }
    }
}
