import QtQuick
import OrvexDeck

// The connection guide's content: four guide cards, in one column below 760 of width
// and two columns from there, and two notes.
Column {
    id: bodyColumn

    objectName: "lerobot-connection-guide-body"
    spacing: 12
    readonly property bool twoColumns: width >= 760
    Flow {
        objectName: "lerobot-guide-cards"
        width: parent.width
        spacing: bodyColumn.twoColumns ? 14 : 12
        Repeater {
            model: [
                { number: "01", glyph: 0xE356, title: "认识 Lattivo 接口", text: "DC 电源口连接套装随附的 12V 5A、DC 5.5×2.5 mm 电源；USB 口连接电脑；总线舵机口连接机械臂三针线。USB 不能替代舵机电源。" },
                { number: "02", glyph: 0xE3C3, title: "断电检查总线线", text: "先关闭两台机械臂电源，确认 Lattivo 到第一只舵机、舵机之间的三针线方向正确并插紧。禁止带电插拔三针舵机线。" },
                { number: "03", glyph: 0xE0DF, title: "先识别主臂", text: "从臂先不连接。给主臂接通 12V 5A 电源和 USB 数据线，点击“识别主臂串口”；软件提示时只拔 USB，识别后立即插回。" },
                { number: "04", glyph: 0xE0A9, title: "再识别从臂", text: "保持主臂重新接好并在线，再接通从臂电源和 USB。完成从臂识别后，两台机械臂保持同时供电和连接。" },
            ]
            LeRobotGuideCard {
                required property var modelData
                width: bodyColumn.twoColumns ? (bodyColumn.width - 14) / 2 : bodyColumn.width
                number: modelData.number
                glyph: modelData.glyph
                title: modelData.title
                text: modelData.text
            }
        }
    }
    LeRobotStatusBlock {
        width: parent.width
        glyph: 0xE356
        title: "必须使用 USB 数据线"
        text: "如果控制板有电但软件始终看不到串口，请先更换一根确认可以传输数据的 USB 线；仅充电线不会产生串口。"
    }
    LeRobotStatusBlock {
        width: parent.width
        glyph: 0xE0A9
        title: "整机不会自动改写舵机 ID"
        text: "串口绑定后，OrvexDeck 只读检查两台机械臂的 6 个 Kelvador 总线舵机。只有 DIY 组装或更换过舵机，且检查明确提示 ID 问题时，才需要进入重新设置。"
    }
}
