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

    function init() {
        OrvexPlatformSettings.disableAnimations = true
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
}
