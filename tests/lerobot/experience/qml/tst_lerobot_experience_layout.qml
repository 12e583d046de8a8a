import QtQuick
import QtTest
import OrvexDeck

// The breakpoints of the LeRobot views: the chooser's cards stack below 620 of width and
// size to the available height, the dashboard's task cards stand in two columns from 700,
// and the connection guide's cards from 760.
TestCase {
    id: testCase
    name: "LeRobotExperienceLayout"
    when: windowShown

    Window {
        id: window
        width: 1400
        height: 1200
        visible: true

        Item {
            id: modalLayer
            anchors.fill: parent
        }
    }

    Component {
        id: chooser
        LeRobotProductSelectionPanel {
            host: ({ onBack: function() {}, onSelected: function(selection) {}, heroProduct: null, heroKey: null })
        }
    }
    Component {
        id: dashboard
        LeRobotConfigurationDashboard {
            overview: ({
                cards: [0, 1, 2, 3, 4, 5].map(i => ({ key: "card-" + i, title: "任务", number: "0" + (i + 1),
                                                      statusLabel: "待配置", detail: "", tone: "pending" })),
                completedCount: 0, allDone: false, nextTitle: "设备配对", fraction: 0,
            })
        }
    }
    Component {
        id: guideBody
        LeRobotConnectionGuideBody {}
    }
    Component {
        id: guideDialog
        LeRobotConnectionGuideDialog {}
    }

    Component {
        id: split
        LeRobotResponsiveWorkbenchSplit {
            sideWidth: 260
            breakpoint: 760
            gap: 24
            main: Rectangle { height: 300 }
            side: Rectangle { height: 120 }
        }
    }
    Component {
        id: recordPage
        LeRobotRecordPage { height: 900 }
    }
    Component {
        id: cameraMonitor
        LeRobotRecordCameraMonitor {}
    }
    Component {
        id: trainPage
        LeRobotTrainPage { height: 900 }
    }
    Component {
        id: runPage
        LeRobotRunPage { height: 900 }
    }
    Component {
        id: datasetPage
        LeRobotDatasetPage { height: 900 }
    }

    function init() {
        OrvexPlatformSettings.disableAnimations = true
        OrvexModalHost.overlay = modalLayer
        OrvexModalHost.backdrop = null
    }

    function cleanup() {
        while (OrvexModalHost.topRoute) {
            OrvexModalHost.topRoute.close()
            OrvexModalHost.topRoute.finish()
        }
        OrvexModalHost.overlay = null
    }

    // The card area is the panel less 28 on each side, below a 44-high header and 22 of space.
    function test_chooserStacksBelow620AndSizesItsCards_data() {
        return [
            { tag: "619 wide stacks", areaWidth: 619, areaHeight: 500, narrow: true, cardHeight: 241 },
            { tag: "620 wide stands side by side", areaWidth: 620, areaHeight: 500, narrow: false, cardHeight: 320 },
            { tag: "narrow and short", areaWidth: 500, areaHeight: 100, narrow: true, cardHeight: 160 },
            { tag: "wide and tall", areaWidth: 1000, areaHeight: 1000, narrow: false, cardHeight: 320 },
        ]
    }
    function test_chooserStacksBelow620AndSizesItsCards(data) {
        const panel = createTemporaryObject(chooser, window.contentItem,
                                            { width: data.areaWidth + 56, height: data.areaHeight + 122 })
        const grid = findChild(panel, "lerobot-product-grid")
        compare(grid.width, data.areaWidth)
        compare(grid.height, data.areaHeight)
        compare(grid.narrow, data.narrow)
        const soArm = findChild(panel, "lerobot-product-soarm101")
        const tiramel = findChild(panel, "lerobot-product-tiramel")
        compare(soArm.height, data.cardHeight)
        compare(tiramel.height, data.cardHeight)
        if (data.narrow)
            verify(tiramel.y > soArm.y)
        else
            verify(tiramel.x > soArm.x)
        compare(tiramel.semanticLabel, "Tiramel，暂未开放")
    }

    function test_dashboardTaskCardsTwoColumnsFrom700_data() {
        return [ { tag: "699", width: 699, columns: 1 }, { tag: "700", width: 700, columns: 2 } ]
    }
    function test_dashboardTaskCardsTwoColumnsFrom700(data) {
        // The page keeps 28 on each side around its body.
        const page = createTemporaryObject(dashboard, window.contentItem, { width: data.width + 56, height: 900 })
        const grid = findChild(page, "lerobot-configuration-grid")
        compare(grid.width, data.width)
        compare(grid.columns, data.columns)
        const first = findChild(page, "card-0")
        compare(first.height, 88)
        compare(first.width, data.columns === 1 ? data.width : (data.width - 14) / 2)
    }

    function test_guideCardsTwoColumnsFrom760_data() {
        return [ { tag: "759", width: 759, two: false }, { tag: "760", width: 760, two: true } ]
    }
    function test_guideCardsTwoColumnsFrom760(data) {
        const body = createTemporaryObject(guideBody, window.contentItem, { width: data.width })
        compare(body.twoColumns, data.two)
        const cards = findChild(body, "lerobot-guide-cards")
        waitForRendering(body)
        const first = cards.children[0]
        compare(first.width, data.two ? (data.width - 14) / 2 : data.width)
    }

    // Both the close icon in the title row and the one action close the guide.
    function test_guideClosesFromTitleIconOrAction_data() {
        return [ { tag: "close icon", key: "lerobot-connection-guide-close" },
                 { tag: "确定", key: "lerobot-connection-guide-ok" } ]
    }
    function test_guideClosesFromTitleIconOrAction(data) {
        const route = OrvexModalHost.showOrvexDialog(guideDialog, {})
        tryVerify(() => route.status === OrvexRouteStatus.Completed)
        const view = OrvexModalHost.topView
        compare(findChild(view, "orvex-dialog-title").text, "如何连接 SO-ARM101")
        const close = findChild(view, "lerobot-connection-guide-close")
        compare(close.tooltip, "关闭")
        compare(close.width, 32)
        compare(close.iconSize, 17)
        const card = findChild(view, "lerobot-connection-guide-card")
        const corner = close.mapToItem(card, close.width, 0)
        verify(card.width - corner.x < 40, "the close icon ends the title row")
        mouseClick(findChild(view, data.key))
        tryCompare(OrvexModalHost, "count", 0)
    }

    // Side by side from the breakpoint on, the side at its width and the main view taking
    // the rest; one point narrower the two stack at full width, side first when asked.
    function test_splitSideBySideFromItsBreakpoint_data() {
        return [{ tag: "at 760", width: 760, sideFirst: false, stacked: false },
                { tag: "at 759", width: 759, sideFirst: false, stacked: true },
                { tag: "side first at 760", width: 760, sideFirst: true, stacked: false },
                { tag: "side first at 759", width: 759, sideFirst: true, stacked: true }]
    }
    function test_splitSideBySideFromItsBreakpoint(data) {
        const s = createTemporaryObject(split, window.contentItem, { width: data.width, sideFirst: data.sideFirst })
        compare(s.stacked, data.stacked)
        if (data.stacked) {
            compare(s.main.width, data.width)
            compare(s.side.width, data.width)
            const first = data.sideFirst ? s.side : s.main
            const second = data.sideFirst ? s.main : s.side
            compare(first.y, 0)
            compare(second.y, first.height + 24)
            compare(s.height, 300 + 24 + 120)
        } else {
            compare(s.side.width, 260)
            compare(s.main.width, data.width - 260 - 24)
            compare(s.main.y, 0)
            compare(s.side.y, 0)
            compare(data.sideFirst ? s.main.x : s.side.x, data.sideFirst ? 260 + 24 : data.width - 260)
            compare(s.height, 300)
        }
    }

    // Each page's split at its own breakpoint: the pages keep 28 points either side.
    function test_pagesSplitAtTheirBreakpoints_data() {
        return [{ tag: "record page", component: recordPage, name: "lerobot-record-split", breakpoint: 760, widthOver: 56,
                  side: 260 },
                { tag: "dataset page", component: datasetPage, name: "lerobot-dataset-split", breakpoint: 760,
                  widthOver: 56, side: 280 },
                { tag: "camera monitor", component: cameraMonitor, name: "", breakpoint: 560, widthOver: 0, side: 230 }]
    }
    function test_pagesSplitAtTheirBreakpoints(data) {
        for (const narrower of [0, 1]) {
            const view = createTemporaryObject(data.component, window.contentItem,
                                               { width: data.breakpoint + data.widthOver - narrower })
            const s = data.name.length > 0 ? findChild(view, data.name) : view
            verify(s !== null)
            compare(s.width, data.breakpoint - narrower)
            compare(s.stacked, narrower === 1)
            compare(s.side.width, narrower === 1 ? s.width : data.side)
        }
    }

    // The record page names its project in the header, the idle side panel opens the
    // record step's settings as "采集参数" does, and the recording pictures show.
    function test_recordPageNamesItsProjectAndOpensItsSettingsFromTheSidePanel() {
        let opened = 0
        const page = createTemporaryObject(recordPage, window.contentItem, {
            width: 1000,
            record: ({ view: { project: { name: "SO-ARM101 首次体验" } } }),
            onParameters: () => { opened += 1 },
        })
        compare(findChild(page, "lerobot-record-dataset-picker").label, "SO-ARM101 首次体验")
        const edit = findChild(page, "lerobot-record-edit-parameters")
        verify(edit.visible)
        edit.onPressed()
        compare(opened, 1)
        // The two recording pictures ship with the application.
        for (const id of ["so101-record-start", "so101-record-place"]) {
            const picture = findChild(findChild(page, "product-tutorial-" + id), "product-tutorial-picture")
            tryCompare(picture.children[0], "status", Image.Ready, 5000, id)
        }
    }

    // "训练参数" and "运行参数" hand their steps' settings to the screen (which opens them
    // among the configuration's), and the train page's Hub card sends each failure to the
    // settings that mend it: the policy repository to the train step's, others to the
    // record step's.
    function test_trainAndRunPagesHandTheirSettingsToTheScreen_data() {
        return [{ tag: "policy repository", kind: "policyRepositoryMissing", expected: "train after a failure" },
                { tag: "dataset", kind: "repositoryAccess", expected: "record after a failure" }]
    }
    function test_trainAndRunPagesHandTheirSettingsToTheScreen(data) {
        const opened = []
        const train = createTemporaryObject(trainPage, window.contentItem, {
            width: 1000,
            train: ({ view: { hubRecovery: { title: "同步失败", message: "", offersLogin: false, offersPrimary: true,
                                             kind: data.kind } } }),
            onParameters: () => opened.push("train"),
            onParametersForRecovery: () => opened.push("train after a failure"),
            onDatasetSettings: () => opened.push("record after a failure"),
        })
        findChild(train, "lerobot-train-parameters").onPressed()
        const second = findChild(train, "lerobot-hub-recovery-primary")
        verify(second.visible)
        second.onPressed()
        const run = createTemporaryObject(runPage, window.contentItem, {
            width: 1000,
            evaluate: ({ view: {} }),
            onParameters: () => opened.push("run"),
        })
        findChild(run, "lerobot-run-parameters").onPressed()
        compare(opened, ["train", data.expected, "run"])
    }
}
