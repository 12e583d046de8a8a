import QtQuick
import OrvexDeck

// Connecting a new robot from the phone, in three steps: power on ("设备开机"), join the
// robot's Wi-Fi ("连接网络") and find and log in to it ("扫描设备"). The open login goes to
// the home's device state, then the page leaves. Back goes one step back; on the first
// step, or while something runs, it leaves the page (which stops discovery and closes a
// login that arrives later).
MobileAdaptivePage {
    id: page

    // The home's device state, which receives the open login.
    property MobileDevicesController deviceState: null
    // Room kept under the footer for a tab bar floating above the page.
    property real bottomInset: 0
    readonly property MobileDeviceSetupController setup: controller

    objectName: "mobile-power-guide-page"
    title: controller.stepTitle
    showBack: true
    largeTitle: false
    onBack: () => page.requestBack()

    function requestBack() {
        if (controller.goBack())
            leave()
    }
    // Pops the page when it is still the one shown.
    function leave() {
        controller.close()
        const navigator = MobileNavigation.nearest(page)
        if (navigator && navigator.currentItem === page)
            navigator.popPage()
    }

    MobileDeviceSetupController {
        id: controller
        isIOS: page.isIOS
        deviceState: page.deviceState
        dialogContext: page
        onFinished: page.leave()
    }
    Component.onDestruction: controller.close()

    Component {
        id: powerStep
        MobileSetupPowerStep { isIOS: page.isIOS }
    }
    Component {
        id: networkStep
        MobileSetupNetworkStep { isIOS: page.isIOS; setup: controller }
    }
    Component {
        id: deviceStep
        MobileSetupDeviceStep { isIOS: page.isIOS; setup: controller }
    }

    MobileSetupStepHeader {
        id: bars
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 20
        anchors.topMargin: 12
        isIOS: page.isIOS
        step: controller.step
    }
    OrvexFadePageSwitcher {
        objectName: "mobile-setup-steps"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: bars.bottom
        anchors.bottom: footer.top
        anchors.bottomMargin: 8
        duration: 250
        pageKey: controller.step
        page: controller.step === 0 ? powerStep : controller.step === 1 ? networkStep : deviceStep
    }
    MobileSetupFooter {
        id: footer
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        anchors.bottomMargin: 28 + page.bottomInset
        isIOS: page.isIOS
        step: controller.step
        busy: controller.busy
        enabled: controller.footerEnabled
        onNext: () => controller.nextStep()
        onConnect: () => controller.connectDevice()
    }
}
