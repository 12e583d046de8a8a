import QtQuick
import OrvexDeck

// The full-width button at the foot of the onboarding: "连接设备" on the devices step,
// else "下一步". Disabled while busy (a spinner in place of the label) or not enabled.
Item {
    id: footer

    property bool isIOS: false
    property int step: 0
    property bool busy: false
    property bool enabled: true
    property var onNext: null
    property var onConnect: null

    readonly property bool active: !busy && enabled
    readonly property string label: step === 2 ? "连接设备" : "下一步"

    implicitHeight: 52

    MobileFilledButton {
        objectName: "mobile-setup-footer"
        anchors.fill: parent
        isIOS: footer.isIOS
        label: footer.busy ? "" : footer.label
        semanticLabel: footer.label
        enabled: footer.active
        onPressed: footer.active ? (footer.step === 2 ? footer.onConnect : footer.onNext) : null
    }
    MobileActivityIndicator {
        objectName: "mobile-setup-footer-spinner"
        anchors.centerIn: parent
        visible: footer.busy
        isIOS: footer.isIOS
        color: "white"
        implicitWidth: 22
        implicitHeight: 22
    }
}
