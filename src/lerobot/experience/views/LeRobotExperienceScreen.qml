import QtQuick
import OrvexDeck

// The LeRobot workflow for the SO-ARM101 pair in the workbench shell. The hub creates it
// with `host` {product, onExit, heroKey, productCardOpacity, backReveal}; the root adds
// the account details. The state (C++) decides everything; this view only draws it.
Item {
    id: screen

    required property var host
    // LeRobotExperienceSetup; null: the system services.
    property var setup: null
    property int platformStyle: OrvexStyle.MacOS
    property var authApi: null
    property var authToken: null
    property var accountUsername: null
    property var accountEmail: null
    property var onSignOut: null
    // Signed out: the account footer's way to the sign-in screen, or null.
    property var onSignIn: null

    readonly property alias experienceState: experience
    readonly property Item heroItem: shell.productCardItem

    objectName: "lerobot-experience-screen"

    LeRobotExperienceState {
        id: experience
        setup: screen.setup
        onExitRequested: {
            if (screen.host && typeof screen.host.onExit === "function")
                screen.host.onExit()
        }
    }
    Component.onDestruction: experience.dispose()

    LeRobotSoArmPresentation {
        id: soArmPresentation
    }

    function _confirmReset() {
        if (experience.taskActive)
            return
        OrvexModalHost.showOrvexConfirmDialog({
            title: "重置体验配置",
            message: "清空本机保存的串口、相机、数据集、训练和校准状态，回到首次配置流程。",
            confirmLabel: "重置",
            cancelLabel: "取消",
            confirmRole: OrvexActionRole.Destructive,
            dialogKey: "lerobot-reset-dialog",
            confirmKey: "lerobot-reset-confirm",
        }).whenFinished(confirmed => {
            if (confirmed)
                experience.resetProfile()
        })
    }
    function _confirmRebuild() {
        if (!experience.canRecoverProfile())
            return
        OrvexModalHost.showOrvexConfirmDialog({
            title: "重新建立流程配置",
            message: "这会清空已保存的串口、相机选择和流程完成状态。数据集、训练结果、模型与校准文件不会被删除。",
            confirmLabel: "重新建立",
            cancelLabel: "取消",
            confirmRole: OrvexActionRole.Destructive,
            dialogKey: "lerobot-rebuild-dialog",
            confirmKey: "lerobot-rebuild-confirm",
        }).whenFinished(confirmed => {
            if (confirmed)
                experience.rebuildProfileAfterLoadFailure()
        })
    }
    function _openConnectionGuide() {
        OrvexModalHost.showOrvexDialog(connectionGuide, {})
    }

    Component {
        id: connectionGuide
        LeRobotConnectionGuideDialog {}
    }

    Component {
        id: recoveryGate
        LeRobotProfileLoadRecoveryGate {
            message: experience.loadError
            busy: experience.rebuilding
            onRetry: () => experience.retryProfileLoad()
            onRebuild: () => screen._confirmRebuild()
        }
    }
    Component {
        id: startupGate
        LeRobotStartupGate {
            profileLoaded: experience.profileLoaded
            runtimeInspected: experience.runtimeChecked
            portsListed: experience.portsListed
        }
    }
    Component {
        id: runtimeGate
        LeRobotRuntimeDownloadGate {
            runtime: experience.runtimeGate
        }
    }
    Component {
        id: dashboard
        LeRobotConfigurationDashboard {
            overview: experience.overview
            guidanceNotice: experience.guidanceNotice
            onPrimaryAction: () => experience.dashboardPrimaryAction()
            onTask: index => experience.selectConfigurationTask(index)
        }
    }
    Component {
        id: detail
        LeRobotConfigurationDetailPage {
            title: experience.activeStepTitle
            backLabel: experience.backLabel
            onBack: experience.taskActive ? null : () => experience.showConfigOverview()
            guidanceNotice: experience.guidanceNotice
            continueLabel: experience.continueLabel
            onContinue: () => experience.continueFromConfigurationStep()
            stepView: screen._stepViews[experience.activeStepId] ?? null
        }
    }
    Component {
        id: pairingStep
        LeRobotProductPairingStep {
            objectName: "lerobot-pairing-step"
            // The detail page scrolls; the step grows to its content inside it.
            height: contentHeight
            interactive: false
            confirmed: experience.pairingConfirmed
            onConfirm: () => experience.confirmDevicePairing()
            onOpenGuide: () => screen._openConnectionGuide()
        }
    }
    Component {
        id: portsStep
        LeRobotPortsStep {
            objectName: "lerobot-ports-step"
            height: contentHeight
            interactive: false
            view: experience.portsStep
            task: experience.task
            onRefresh: () => experience.refreshPorts()
            onGuide: () => screen._openConnectionGuide()
            onIdentify: leader => experience.identifyPort(leader)
            onChoosePort: (leader, name) => experience.choosePort(leader, name)
            onSetArmId: (leader, id) => experience.setArmId(leader, id)
        }
    }
    // Each workflow step's view by its id, as the configuration's detail page shows it.
    readonly property var _stepViews: ({ product: pairingStep, ports: portsStep, camera: cameraStep,
                                         motors: _armSteps.motors, calibration: _armSteps.calibration,
                                         teleop: _armSteps.teleop, record: recordParameters,
                                         dataset: datasetStepView, train: trainStepView,
                                         evaluate: evaluateStepView })
    // The arm steps and their safety confirmations.
    readonly property LeRobotArmStepViews _armSteps: LeRobotArmStepViews {
        screenState: experience
    }

    Component {
        id: recordParameters
        LeRobotRecordStep {
            record: experience.recordStep
            task: experience.task
        }
    }
    Component {
        id: cameraStep
        LeRobotCameraStep {
            objectName: "lerobot-camera-step"
            height: contentHeight
            interactive: false
            camera: experience.cameraStep
            task: experience.task
        }
    }
    Component {
        id: datasetStepView
        LeRobotDatasetStep {
            dataset: experience.datasetStep
        }
    }
    Component {
        id: trainStepView
        LeRobotTrainStep {
            train: experience.trainStep
            task: experience.task
            onDatasetSettings: () => experience.openParametersForRecoveryKeepingReturn(6, 3)
        }
    }
    Component {
        id: evaluateStepView
        LeRobotEvaluateStep {
            evaluate: experience.evaluateStep
            task: experience.task
        }
    }
    Component {
        id: recordPage
        LeRobotRecordPage {
            record: experience.recordStep
            task: experience.task
            onConfigure: () => experience.openNextIncompleteConfiguration()
            onDataset: () => experience.selectSection(2)
            onParameters: () => experience.openParameters(6, 1)
            onParametersForRecovery: () => experience.openParametersForRecovery(6, 1)
        }
    }
    Component {
        id: datasetPage
        LeRobotDatasetPage {
            dataset: experience.datasetStep
            task: experience.task
            onRecord: () => experience.selectSection(1)
            onTrain: () => experience.selectSection(3)
            onSettings: () => experience.openParameters(7, 2)
            onDatasetSettings: () => experience.openParametersForRecovery(6, 2)
        }
    }
    Component {
        id: trainPage
        LeRobotTrainPage {
            train: experience.trainStep
            task: experience.task
            onDataset: () => experience.selectSection(2)
            onRunArm: () => experience.selectSection(4)
            onParameters: () => experience.openParameters(8, 3)
            onParametersForRecovery: () => experience.openParametersForRecovery(8, 3)
            onDatasetSettings: () => experience.openParametersForRecovery(6, 3)
        }
    }
    Component {
        id: runPage
        LeRobotRunPage {
            evaluate: experience.evaluateStep
            task: experience.task
            onConfigure: () => experience.openNextIncompleteConfiguration()
            onRecord: () => experience.selectSection(1)
            onDataset: () => experience.selectSection(2)
            onTrain: () => experience.selectSection(3)
            onParameters: () => experience.openParameters(9, 4)
        }
    }

    readonly property var _content: {
        switch (experience.content) {
        case "recovery": return recoveryGate
        case "loading": return startupGate
        case "runtime": return runtimeGate
        case "dashboard": return dashboard
        case "detail": return detail
        default: return ({ record: recordPage, dataset: datasetPage, train: trainPage, run: runPage })[experience.section]
                        ?? null
        }
    }

    WorkbenchShell {
        id: shell
        objectName: "lerobot-main-shell"
        anchors.fill: parent
        platformStyle: OrvexStyle.MacOS
        product: soArmPresentation.value
        productCardKey: screen.host && typeof screen.host.heroKey === "string" && screen.host.heroKey.length > 0
                        ? screen.host.heroKey : "lerobot-sidebar-product-card"
        productCardOpacity: screen.host && screen.host.productCardOpacity !== undefined ? screen.host.productCardOpacity : 1
        onProductCardTap: () => experience.returnToSelection()
        onBack: () => experience.returnToSelection()
        backReveal: screen.host && screen.host.backReveal !== undefined ? screen.host.backReveal : null
        sidebarKey: "lerobot-workbench-sidebar"
        entries: experience.sections.map(entry => ({
            label: entry.label,
            icon: entry.icon,
            iconBuilder: null,
            key: entry.key,
        }))
        selectedIndex: experience.sectionIndex
        onSelect: index => experience.selectSection(index)
        contentKey: experience.contentKey
        content: screen._content
        accountName: screen.accountUsername ? screen.accountUsername : "离线模式"
        accountDetail: screen.accountEmail ? screen.accountEmail : "本地账号 · 未登录"
        authApi: screen.authApi
        authToken: screen.authToken
        onSignOut: screen.onSignOut
        onSignIn: screen.onSignIn
        sidebarAction: Component {
            OrvexIconButton {
                objectName: "lerobot-reset-profile"
                icon: 0xE154
                tooltip: "重置体验配置"
                size: 29
                iconSize: 17
                onPressed: () => screen._confirmReset()
            }
        }
    }
}
