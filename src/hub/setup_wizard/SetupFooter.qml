import QtQuick
import OrvexDeck

// Previous at the left, the guide hint in the middle, next (or "完成") at the right.
Item {
    id: footer

    property bool canGoBack: false
    property bool isLastStep: false
    property bool canGoNext: false
    property var onPrevious: null
    property var onNext: null

    implicitHeight: 46

    SetupNavButton {
        id: previous
        objectName: "jetson-setup-previous"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        label: "上一步"
        icon: 0xE048 // arrow-left
        primary: false
        actionEnabled: footer.canGoBack
        action: footer.onPrevious
    }
    SetupGuideLink {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        visible: footer.width - previous.width - next.width > width + 24
    }
    SetupNavButton {
        id: next
        objectName: "jetson-setup-next"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        label: footer.isLastStep ? "完成" : "下一步"
        icon: footer.isLastStep ? 0xE06C : 0xE049 // check, arrow-right
        primary: true
        actionEnabled: footer.canGoNext
        action: footer.onNext
    }
}
