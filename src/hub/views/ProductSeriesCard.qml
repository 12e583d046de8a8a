import QtQuick
import Qt5Compat.GraphicalEffects
import OrvexDeck

// One product series as a large photo card. It reports only its first tap: a double
// click or a tap during the hub's move to the next page selects once.
OrvexTapTarget {
    id: card

    property var series: ({})
    property var onChosen: null
    property bool entered: false

    readonly property bool _still: OrvexPageMotion.animationsDisabled
    readonly property int _hoverMs: _still ? 0 : OrvexPageMotion.duration(180)
    readonly property bool _blur: OrvexAccessibility.glassBlurEnabled
    readonly property real _titleBottom: Math.max(14, Math.min(22, height * 0.055))
    readonly property real _bandStop: Math.max(0, Math.min(1, 1 - 52 / Math.max(1, height)))

    objectName: "product-series-" + (series.id || "")
    borderRadius: 8
    pressedScale: 0.985
    semanticLabel: series.title || ""
    scale: hovered && !_still ? 1.012 : 1
    Behavior on scale { NumberAnimation { duration: card._hoverMs; easing.type: Easing.OutCubic } }

    onTap: () => {
        if (card.entered)
            return
        card.entered = true
        if (typeof card.onChosen === "function")
            card.onChosen(card.series)
    }

    // The drop shadow deepens on hover.
    Rectangle {
        anchors.fill: parent
        anchors.topMargin: card.hovered ? 8 : 4
        anchors.bottomMargin: card.hovered ? -8 : -4
        radius: 10
        color: Qt.rgba(0, 0, 0, card.hovered ? 0.24 : 0.16)
        Behavior on anchors.topMargin { NumberAnimation { duration: card._hoverMs } }
    }

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 8
        color: "black"
        clip: true

        Image {
            id: photo
            objectName: "product-series-photo"
            anchors.fill: parent
            source: card.series.photoAsset ? "qrc:/OrvexDeck/" + card.series.photoAsset : ""
            sourceSize.width: 960
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            scale: card.hovered && !card._still ? 1.035 : 1
            Behavior on scale {
                NumberAnimation { duration: card._still ? 0 : OrvexPageMotion.duration(250); easing.type: Easing.OutCubic }
            }
        }
        Rectangle { anchors.fill: parent; color: Qt.rgba(0, 0, 0, 0.32) }
        Rectangle {
            anchors.fill: parent
            color: "white"
            opacity: card.hovered ? 0.045 : 0
            Behavior on opacity { NumberAnimation { duration: card._hoverMs; easing.type: Easing.OutCubic } }
        }
        // Centred, unless that would bring it within 10 of the title (a small card, as
        // at 1024 wide): then it rises to keep the gap.
        Image {
            objectName: "product-series-logo"
            readonly property real titleTop: card.height - card._titleBottom - seriesTitle.height
            readonly property real side: Math.max(32, Math.min(132, card.height * 0.46, titleTop - 20))
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.min((card.height - side) / 2, titleTop - 10 - side)
            width: side
            height: side
            source: card.series.logoAsset ? "qrc:/OrvexDeck/" + card.series.logoAsset : ""
            sourceSize.width: 264
            sourceSize.height: 264
            fillMode: Image.PreserveAspectFit
        }
        // The frosted band behind the title, only where glass blur is wanted.
        Item {
            anchors.fill: parent
            visible: card._blur
            FastBlur {
                id: blurred
                anchors.fill: parent
                source: photo
                radius: 36
                scale: 1.12
                visible: false
            }
            LinearGradient {
                id: bandMask
                anchors.fill: parent
                visible: false
                gradient: Gradient {
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: card._bandStop; color: "transparent" }
                    GradientStop { position: card._bandStop + (1 - card._bandStop) * 0.3; color: "#38ffffff" }
                    GradientStop { position: card._bandStop + (1 - card._bandStop) * 0.55; color: "#8cffffff" }
                    GradientStop { position: card._bandStop + (1 - card._bandStop) * 0.8; color: "#d9ffffff" }
                    GradientStop { position: 1; color: "white" }
                }
            }
            OpacityMask {
                anchors.fill: parent
                source: blurred
                maskSource: bandMask
            }
        }
        Text {
            id: seriesTitle
            objectName: "product-series-title"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: card._titleBottom
            width: Math.min(implicitWidth, Math.max(0, card.width - 48))
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            text: card.series.title || ""
            color: "white"
            font.pixelSize: 15
            font.weight: Font.DemiBold
            font.letterSpacing: 0.2
            lineHeight: 1.08
            style: Text.Raised
            styleColor: Qt.rgba(0, 0, 0, 0.6)
        }
    }
}
