import QtQuick
import OrvexDeck

// The step "设备配对": tells the two arms apart and walks through six hardware checks;
// all six ticked unlock the confirmation, which the profile keeps. The ticks themselves
// live only as long as the view (all ticked when the pairing is already confirmed).
LeRobotStepCanvas {
    id: step

    property bool confirmed: false
    property var onConfirm: null
    property var onOpenGuide: null

    property var ticked: confirmed ? [0, 1, 2, 3, 4, 5] : []
    readonly property bool checklistComplete: ticked.length === 6

    onConfirmedChanged: if (confirmed) ticked = [0, 1, 2, 3, 4, 5]

    function setTicked(index, value) {
        const next = ticked.filter(i => i !== index)
        if (value)
            next.push(index)
        ticked = next
    }

    readonly property var checks: [
        { title: "已分清主臂和从臂", detail: "主臂末端是手柄和扳机；从臂末端是双指夹爪。" },
        { title: "两台机械臂已经固定", detail: "底座牢固安装在稳定桌面，推动关节时底座不会移动或倾倒。" },
        { title: "已准备原装电源和数据线", detail: "使用套装随附的 12V 5A、DC 5.5×2.5 mm 电源，以及可以传输数据的 USB 线；不要混用其他电压电源。" },
        { title: "已在断电状态检查接线", detail: "Lattivo V3.0 到第一只舵机、舵机之间的三针总线线方向正确并完全插紧，没有带电插拔。" },
        { title: "运动范围已经清空", detail: "机械臂周围没有人、线缆或易碰撞物，并且可以随时关闭配套电源。" },
        { title: "已准备至少一台 USB 摄像头", detail: "完整采集和训练至少需要一台能覆盖从臂、物体与放置区域的 UVC 环境相机；豪华版的从臂相机是可选第二视角。" },
    ]

    title: "设备配对"
    subtitle: "当前产品为 Kelvador SO-ARM101。先分清主臂和从臂，再逐项确认固定、电源、断电接线与操作空间。USB 会在下一步按提示逐台连接。"

    Text {
        width: parent.width
        text: "先看末端，分清主臂和从臂"
        font.pixelSize: 15
        font.weight: Font.DemiBold
        color: OrvexTheme.palette.textPrimary
    }
    Grid {
        id: identities
        width: parent.width
        columns: width < 620 ? 1 : 2
        spacing: 10
        Repeater {
            model: [
                { key: "lerobot-leader-identity-card", image: "assets/images/lerobot/soarm101/so101_leader.webp", name: "主臂（Leader）", hint: "末端是手柄和扳机", advice: "用手推动它来示范动作；不要把物体放进这个手柄。" },
                { key: "lerobot-follower-identity-card", image: "assets/images/lerobot/soarm101/so101_follower.webp", name: "从臂（Follower）", hint: "末端是双指夹爪", advice: "它会跟随主臂并真正抓取物体；运行时不要用手扭动。" },
            ]
            Rectangle {
                required property var modelData
                objectName: modelData.key
                width: identities.columns === 1 ? identities.width : (identities.width - 10) / 2
                height: cardColumn.height + 14
                radius: 10
                clip: true
                color: OrvexTheme.palette.fill
                Accessible.name: modelData.name + "，" + modelData.hint + "。" + modelData.advice
                Column {
                    id: cardColumn
                    width: parent.width
                    spacing: 6
                    Image {
                        width: parent.width
                        height: width * 9 / 16
                        source: "qrc:/OrvexDeck/" + modelData.image
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                    }
                    Text {
                        x: 12
                        text: modelData.name
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        color: OrvexTheme.palette.textPrimary
                    }
                    Row {
                        x: 12
                        spacing: 6
                        LeRobotGlyph { glyph: 0xE0DF; size: 13; color: OrvexTheme.palette.accent }
                        Text {
                            text: modelData.hint
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                            color: OrvexTheme.palette.accent
                        }
                    }
                    Text {
                        x: 12
                        width: parent.width - 24
                        text: modelData.advice
                        font.pixelSize: 12
                        lineHeight: 1.4
                        color: OrvexTheme.palette.textSecondary
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }
    LeRobotStatusBlock {
        objectName: "lerobot-pairing-status"
        width: parent.width
        glyph: step.confirmed ? 0xE226 : 0xE1F5
        tone: step.confirmed ? "success" : "neutral"
        title: step.confirmed ? "设备配对已确认" : "完成开始前检查"
        text: step.confirmed ? "已确认 SO-ARM101 主臂与从臂组合，后续步骤会围绕该产品完成配置。"
                             : "请完成下面 6 项检查。全部勾选后才会解锁确认按钮，避免在机械臂未固定、供电或接线错误时通电。"
    }
    Column {
        width: parent.width
        spacing: 8
        Repeater {
            model: step.checks
            WorkbenchHoverable {
                id: checkRow
                required property var modelData
                required property int index
                readonly property bool isTicked: step.ticked.indexOf(index) >= 0
                objectName: "lerobot-hardware-check-" + index
                width: parent.width
                height: checkColumn.height + 16
                borderRadius: 8
                pressedScale: 0.98
                semanticLabel: modelData.title + "。" + modelData.detail
                onTap: step.confirmed ? null : () => step.setTicked(index, !checkRow.isTicked)
                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    color: checkRow.hovered ? OrvexTheme.palette.fillStrong : OrvexTheme.palette.fill
                }
                Rectangle {
                    objectName: "lerobot-hardware-check-box"
                    x: 10
                    y: 10
                    width: 18
                    height: 18
                    radius: 4
                    color: checkRow.isTicked ? OrvexTheme.palette.accent : "transparent"
                    border.width: checkRow.isTicked ? 0 : 1.5
                    border.color: OrvexTheme.palette.border
                    LeRobotGlyph {
                        anchors.centerIn: parent
                        visible: checkRow.isTicked
                        glyph: 0xE06C
                        size: 13
                        color: OrvexTheme.palette.onAccent
                    }
                }
                Column {
                    id: checkColumn
                    x: 38
                    y: 8
                    width: parent.width - 48
                    spacing: 2
                    Text {
                        width: parent.width
                        text: checkRow.modelData.title
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: step.confirmed ? OrvexTheme.palette.textTertiary : OrvexTheme.palette.textPrimary
                    }
                    Text {
                        width: parent.width
                        text: checkRow.modelData.detail
                        font.pixelSize: 12
                        lineHeight: 1.35
                        color: step.confirmed ? OrvexTheme.palette.textTertiary : OrvexTheme.palette.textSecondary
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }
    LeRobotStatusBlock {
        width: parent.width
        glyph: 0xE356
        title: "USB 留到下一步连接"
        text: "此处只完成辨认、固定和断电检查。进入“绑定串口”后，软件会先引导连接主臂，再连接从臂，不需要猜测连接顺序。"
    }
    Flow {
        width: parent.width
        spacing: 10
        LeRobotPrimaryActionButton {
            objectName: "lerobot-pairing-confirm"
            label: step.confirmed ? "硬件准备已确认" : "确认硬件准备完成"
            onPressed: !step.confirmed && step.checklistComplete ? step.onConfirm : null
        }
        LeRobotLinkButton {
            objectName: "lerobot-pairing-guide"
            label: "如何连接机械臂"
            onPressed: step.onOpenGuide
        }
    }
    ProductTutorialGallery {
        objectName: "lerobot-pairing-bus-reference"
        width: Math.min(620, parent.width)
        framed: true
        items: [{
            id: "so101-bus-chain",
            imageAsset: "assets/images/lerobot/soarm101/so101_bus_chain.jpg",
            title: "断电检查三针总线线",
            description: "确认 Lattivo 到第一只舵机、各舵机之间的线缆依次串联并完全插紧。检查和调整时必须先关闭 12V 电源。",
            semanticLabel: "SO-ARM101 三针总线接线示范。断电后检查 Lattivo 到第一只舵机以及舵机之间的串联线。",
            aspectRatio: 16 / 9,
            fit: Image.PreserveAspectCrop,
            maxImageHeight: 180,
        }]
    }
}
