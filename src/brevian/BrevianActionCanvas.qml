import QtQuick
import OrvexDeck

// The arm's servo-controller canvas, 1200 x 575 units laid out like the classic desktop
// servo-controller program: the arm picture with one control beside each servo, the frame
// table, and the editing, deviation, run, file and group areas. Every control calls the
// editor; the canvas keeps no state of its own beyond the time field's text.
Item {
    id: canvas

    property BrevianActionEditor editor: null
    // Bumped whenever the editor (or the arm's controller through it) tells a change: the
    // pulses and deviations are read through calls, which bindings cannot follow alone.
    property int revision: 0

    objectName: "brevian-action-canvas"
    width: 1200
    height: 575

    Connections {
        target: canvas.editor
        function onChanged() { canvas.revision++ }
    }

    function pulseOf(servo) {
        return revision >= 0 && editor ? editor.pulseOfServo(servo) : 0
    }
    function deviationOf(servo) {
        return revision >= 0 && editor ? editor.deviationOf(servo) : 0
    }

    component CanvasLabel: Text {
        property bool muted: false
        property int size: 14
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignLeft
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: size
        font.weight: Font.Medium
        color: muted ? OrvexTheme.palette.textSecondary : OrvexTheme.palette.textPrimary
    }

    component LanguageRadio: Row {
        property string label
        property bool selected: false
        spacing: 4
        Text {
            anchors.verticalCenter: parent.verticalCenter
            font.family: OrvexIcons.family
            font.pixelSize: 15
            // circle-dot when chosen, circle otherwise
            text: OrvexIcons.glyph(parent.selected ? 0xE345 : 0xE076)
            color: parent.selected ? OrvexTheme.palette.accent : OrvexTheme.palette.textSecondary
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: parent.label
            font.pixelSize: 13
            color: OrvexTheme.palette.textPrimary
        }
    }

    Image {
        id: armPicture
        objectName: "brevian-arm-picture"
        x: -15
        y: -5
        width: 500
        height: 568
        fillMode: Image.Stretch
        smooth: true
        source: "qrc:/OrvexDeck/assets/images/brevian/arm_6dof.png"
    }

    LanguageRadio { x: 5; y: 5; label: "中文"; selected: true }
    LanguageRadio { x: 85; y: 5; label: "English"; selected: false }

    Repeater {
        model: [
            { servo: 4, x: 289, y: 41, low: "下", high: "上" },
            { servo: 5, x: 157, y: 132, low: "右", high: "左" },
            { servo: 10, x: 31, y: 132, low: "开", high: "关" },
            { servo: 3, x: 304, y: 196, low: "下", high: "上" },
            { servo: 2, x: 149, y: 348, low: "下", high: "上" },
            { servo: 1, x: 219, y: 463, low: "右", high: "左" },
        ]
        delegate: BrevianServoControl {
            required property var modelData
            x: modelData.x
            y: modelData.y
            servo: modelData.servo
            lowLabel: modelData.low
            highLabel: modelData.high
            pulse: canvas.pulseOf(modelData.servo)
            deviation: canvas.deviationOf(modelData.servo)
            backdrop: armPicture
            pulseAction: pulse => canvas.editor.setPulse(modelData.servo, pulse)
            deviationAction: value => canvas.editor.setDeviation(modelData.servo, value)
        }
    }

    BrevianActionTable {
        x: 485
        y: 0
        width: 711
        height: 211
        frames: canvas.editor ? canvas.editor.frames : []
        selectedIndex: canvas.editor ? canvas.editor.selectedIndex : -1
        selectAction: index => canvas.editor.select(index)
    }
    CanvasLabel {
        objectName: "brevian-group-caption"
        x: 486
        y: 215
        width: 711
        height: 21
        size: 13
        muted: true
        text: "动作组：未命名"
    }

    // Editing area.
    Item {
        x: 485
        y: 240
        width: 711
        height: 111

        CanvasLabel { x: 20; y: 20; width: 111; height: 31; text: "动作时间" }
        OrvexTextField {
            id: timeField
            objectName: "brevian-time-field"
            inputKey: "brevian-time-field-input"
            x: 140
            y: 20
            width: 41
            controller: timeText
            textAlign: Text.AlignHCenter
            maxLines: 1
            minHeight: 30
            borderRadius: 6
            keyboardType: Qt.ImhDigitsOnly
            inputFormatters: [text => text.replace(/[^0-9]/g, "")]
            style: OrvexTextStyles.style(13, Font.Normal)
            contentPadding: ({ left: 2, top: 6, right: 2, bottom: 6 })
            onChanged: text => { if (canvas.editor) canvas.editor.timeText = text }
        }
        OrvexPlainTextEditingController {
            id: timeText
            Component.onCompleted: text = canvas.editor ? canvas.editor.timeText : "1000"
        }
        CanvasLabel { x: 190; y: 25; height: 21; size: 12; muted: true; text: "ms" }
        CanvasLabel { x: 20; y: 60; width: 91; height: 31; text: "总时长" }
        CanvasLabel {
            objectName: "brevian-total-time"
            x: 130
            y: 65
            height: 21
            size: 12
            muted: true
            text: canvas.editor ? canvas.editor.totalText : "0.0"
        }
        CanvasLabel { x: 190; y: 65; height: 21; size: 12; muted: true; text: "s" }

        BrevianActionButton { objectName: "brevian-power-off"; x: 220; y: 10; width: 120; height: 41; label: "舵机下电"; action: () => canvas.editor.powerOffNote() }
        BrevianActionButton { objectName: "brevian-readback"; x: 220; y: 60; width: 120; height: 41; label: "角度回读"; action: () => canvas.editor.addFrame() }
        BrevianActionButton { objectName: "brevian-add-frame"; x: 350; y: 10; width: 110; height: 41; label: "添加动作"; action: () => canvas.editor.addFrame() }
        BrevianActionButton { objectName: "brevian-delete-frame"; x: 350; y: 60; width: 110; height: 17; label: "删除动作"; action: () => canvas.editor.deleteFrame() }
        BrevianActionButton { objectName: "brevian-delete-all-frames"; x: 350; y: 83; width: 110; height: 17; label: "删除全部"; action: () => canvas.editor.deleteAll() }
        BrevianActionButton { objectName: "brevian-update-frame"; x: 470; y: 10; width: 110; height: 41; label: "更新动作"; action: () => canvas.editor.updateFrame() }
        BrevianActionButton { objectName: "brevian-insert-frame"; x: 470; y: 60; width: 110; height: 41; label: "插入动作"; action: () => canvas.editor.insertFrame() }
        BrevianActionButton { objectName: "brevian-move-up"; x: 590; y: 10; width: 110; height: 41; label: "上移动作"; action: () => canvas.editor.move(-1) }
        BrevianActionButton { objectName: "brevian-move-down"; x: 590; y: 60; width: 110; height: 41; label: "下移动作"; action: () => canvas.editor.move(1) }
    }

    // Deviation area.
    Item {
        x: 485
        y: 360
        width: 181
        height: 211
        BrevianActionButton { objectName: "brevian-read-deviation"; x: 10; y: 15; width: 160; height: 51; label: "读取偏差"; drawnEnabled: false; action: () => canvas.editor.deviationNote() }
        BrevianActionButton { objectName: "brevian-download-deviation"; x: 10; y: 78; width: 160; height: 51; label: "下载偏差"; drawnEnabled: false; action: () => canvas.editor.deviationNote() }
        BrevianActionButton { objectName: "brevian-reset-servos"; x: 10; y: 140; width: 160; height: 51; label: "复位舵机"; action: () => canvas.editor.resetServos() }
    }

    // Run area.
    Item {
        x: 670
        y: 360
        width: 90
        height: 211
        Row {
            objectName: "brevian-loop-check"
            x: 20
            y: 40
            width: 61
            height: 41
            spacing: 4
            readonly property bool checked: canvas.editor ? canvas.editor.loop : false
            Text {
                anchors.verticalCenter: parent.verticalCenter
                font.family: OrvexIcons.family
                font.pixelSize: 16
                // square-check when on, square otherwise
                text: OrvexIcons.glyph(parent.checked ? 0xE16A : 0xE167)
                color: parent.checked ? OrvexTheme.palette.accent : OrvexTheme.palette.textSecondary
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "循环"
                font.pixelSize: 13
                color: OrvexTheme.palette.textPrimary
            }
            TapHandler { onTapped: canvas.editor.loop = !parent.checked }
        }
        BrevianActionButton {
            objectName: "brevian-run"
            x: 10
            y: 100
            width: 70
            height: 81
            primary: true
            label: canvas.editor && canvas.editor.running ? "停止" : "运行"
            action: () => canvas.editor.toggleRun()
        }
    }

    // File area.
    Item {
        x: 765
        y: 360
        width: 141
        height: 211
        BrevianActionButton { objectName: "brevian-open-group"; x: 5; y: 15; width: 130; height: 51; label: "打开动作文件"; action: () => canvas.editor.openGroup() }
        BrevianActionButton { objectName: "brevian-save-group"; x: 5; y: 80; width: 130; height: 51; label: "保存动作文件"; action: () => canvas.editor.saveGroup() }
        BrevianActionButton { objectName: "brevian-concat-group"; x: 5; y: 145; width: 130; height: 51; label: "串联动作文件"; action: () => canvas.editor.concatGroup() }
    }

    // Group area.
    Item {
        x: 910
        y: 360
        width: 281
        height: 211
        CanvasLabel { x: 5; y: 20; width: 111; height: 30; text: "动作组：" }
        OrvexSelect {
            objectName: "brevian-group-select"
            x: 120
            y: 20
            width: 71
            fieldHeight: 30
            placeholder: "（无）"
            readonly property var names: canvas.editor ? canvas.editor.groupNames : []
            readonly property string current: canvas.editor ? canvas.editor.currentGroup : ""
            value: names.indexOf(current) >= 0 ? current : null
            entries: names.map(name => ({ value: name, label: name, selected: name === current }))
            onChanged: value => canvas.editor.chooseGroup(value)
        }
        BrevianActionButton { objectName: "brevian-refresh-groups"; x: 200; y: 12; width: 71; height: 41; label: "刷新"; action: () => canvas.editor.refreshGroups(false) }
        BrevianActionButton { objectName: "brevian-delete-group"; x: 10; y: 60; width: 140; height: 41; label: "单个擦除"; action: () => canvas.editor.deleteGroup() }
        BrevianActionButton { objectName: "brevian-delete-all-groups"; x: 160; y: 60; width: 110; height: 41; label: "全部擦除"; action: () => canvas.editor.deleteAllGroups() }
        BrevianActionButton { objectName: "brevian-run-group"; x: 10; y: 110; width: 140; height: 41; label: "动作组运行"; action: () => canvas.editor.runGroup() }
        BrevianActionButton { objectName: "brevian-stop-group"; x: 160; y: 110; width: 110; height: 41; label: "停止"; action: () => canvas.editor.stopRun() }
        BrevianActionButton { objectName: "brevian-exit"; x: 100; y: 160; width: 100; height: 41; label: "退出"; action: () => canvas.editor.exitNote() }
    }
}
