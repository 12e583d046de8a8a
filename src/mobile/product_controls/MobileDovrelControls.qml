import QtQuick
import OrvexDeck

// The humanoid's controls over the workspace's humanoid controller, one scrolling column:
// the heading, the 动作 / 视觉 bar, the failure card while the controller keeps a message,
// and the chosen tab's list. While a function starts or stops every row of both tabs
// waits; action taps and the stop button are never held back. A new view opens on 动作.
Flickable {
    id: controls

    property bool isIOS: false
    property DovrelController controller: null
    property string tab: "actions"

    readonly property bool busy: controller ? controller.busy : false
    readonly property string running: controller ? controller.runningFunction : ""
    readonly property string errorMessage: controller ? controller.errorMessage : ""
    // Move and posture share the standing figure; perform and combat have their own.
    readonly property var categoryIcons: [0xE21E, 0xE21E, 0xE343, 0xE2B4] // person-standing, party-popper, swords

    function functionIcon(name) {
        switch (name) {
        case "kickBall": return 0xE62F // volleyball
        case "gestureControl": return 0xE1D7 // hand
        case "visualPatrol": return 0xE53E // route
        case "colorTrack": return 0xE180 // target
        case "faceDetect": return 0xE371 // scan-face
        case "apriltagDetect": return 0xE1DF // qr-code
        case "transport": return 0xE1BB // bot
        case "hurdles": return 0xE3B9 // footprints
        case "stairway": return 0xE06A // rising bars
        case "colorClassify": return 0xE4B3 // shapes
        }
        return 0xE412 // sparkles
    }

    objectName: "mobile-controls-humanoid"
    contentHeight: column.implicitHeight + 32
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    Column {
        id: column
        x: 16
        y: 16
        width: controls.width - 32
        spacing: 14

        MobileControlHeading {
            width: column.width
            isIOS: controls.isIOS
            title: "功能"
            line: "在手机上启动常用动作或视觉功能。一次只运行一个机器人功能。"
        }
        MobileControlsSegmentedBar {
            objectName: "mobile-controls-tabs"
            width: column.width
            isIOS: controls.isIOS
            segments: [{ value: "actions", label: "动作" }, { value: "vision", label: "视觉" }]
            selected: controls.tab
            onSelect: value => controls.tab = value
        }
        MobileStatusSurface {
            objectName: "mobile-controls-humanoid-error"
            visible: controls.errorMessage.length > 0
            width: column.width
            isIOS: controls.isIOS
            icon: 0xE193 // triangle-alert
            title: "操作未完成"
            body: controls.errorMessage
            error: true
        }

        // 动作: each category's caption and card, then the stop button.
        Column {
            objectName: "mobile-controls-action-list"
            visible: controls.tab === "actions"
            width: column.width
            spacing: 8
            Repeater {
                model: MobileDovrelCatalog.actionGroups()
                delegate: Column {
                    id: group
                    required property var modelData
                    width: column.width
                    spacing: 6
                    Text {
                        objectName: "mobile-controls-category-caption"
                        leftPadding: 4
                        topPadding: 4
                        text: group.modelData.caption
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        color: controls.isIOS ? MobileTheme.ios.secondaryLabel : MobileTheme.material.scheme.onSurfaceVariant
                    }
                    MobileControlSurface {
                        width: column.width
                        isIOS: controls.isIOS
                        padding: 6
                        Column {
                            width: parent.width
                            Repeater {
                                model: group.modelData.actions
                                delegate: MobileCommandRow {
                                    required property var modelData
                                    required property int index
                                    objectName: "mobile-controls-action-" + modelData.name
                                    width: parent.width
                                    isIOS: controls.isIOS
                                    icon: controls.categoryIcons[group.modelData.category]
                                    title: modelData.label
                                    dividerAbove: index > 0
                                    busy: controls.busy
                                    action: () => controls.controller.runActionNamed(modelData.name)
                                }
                            }
                        }
                    }
                }
            }
            Item { width: 1; height: 6 }
            MobileControlButton {
                objectName: "mobile-controls-stop-action"
                width: column.width
                isIOS: controls.isIOS
                icon: 0xE167 // square
                title: "停止当前动作"
                destructive: true
                onTap: () => controls.controller.stopActionNow()
            }
        }

        // 视觉: the functions the phone offers, the running one active.
        MobileControlSurface {
            objectName: "mobile-controls-vision-list"
            visible: controls.tab === "vision"
            width: column.width
            isIOS: controls.isIOS
            padding: 6
            Column {
                width: parent.width
                Repeater {
                    model: MobileDovrelCatalog.visionFunctions()
                    delegate: MobileCommandRow {
                        required property var modelData
                        required property int index
                        objectName: "mobile-controls-function-" + modelData.name
                        width: parent.width
                        isIOS: controls.isIOS
                        icon: controls.functionIcon(modelData.name)
                        title: modelData.title
                        subtitle: modelData.subtitle
                        dividerAbove: index > 0
                        active: controls.running === modelData.name
                        busy: controls.busy
                        action: () => controls.controller.toggleFunctionNamed(modelData.name)
                    }
                }
            }
        }
    }
}
