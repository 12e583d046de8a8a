import QtQuick
import QtTest
import OrvexDeck

// The controls the product screens share.
TestCase {
    id: testCase
    name: "ProductShellControls"
    when: windowShown

    property var reported: []

    Window {
        id: window
        width: 900
        height: 700
        visible: true

        Rectangle {
            id: backdropPicture
            anchors.fill: parent
            color: "steelblue"
        }
    }

    Component {
        id: galleryComponent
        ProductTutorialGallery {}
    }
    Component {
        id: logComponent
        ProductLogPanel { width: 400 }
    }
    Component {
        id: checkboxComponent
        ProductCheckboxRow { width: 360; title: "自动重连"; subtitle: "断开后每隔 5 秒重试。" }
    }
    Component {
        id: sequenceComponent
        ProductGuidedSequence { width: 400 }
    }
    Component {
        id: glassComponent
        OrvexGlassSurface { width: 200; height: 100 }
    }
    Component {
        id: navItemComponent
        OrvexNavItem { width: 220; label: "智能体" }
    }
    Component {
        id: backButtonComponent
        ProductExperienceBackButton {}
    }

    function init() {
        reported = []
        OrvexPlatformSettings.disableAnimations = true
    }
    function cleanup() {
        OrvexPlatformSettings.disableAnimations = false
        OrvexPlatformSettings.highContrast = false
    }

    function tutorial(id) {
        return { id: id, imageAsset: "", title: "校准从臂", description: "把从臂摆到中位。",
                 semanticLabel: null, aspectRatio: 4 / 3, fit: Image.PreserveAspectCrop, maxImageHeight: 240 }
    }

    function test_gallery_columns_data() {
        return [
            { tag: "two items at 620", count: 2, width: 620, columns: 2, tileWidth: 304 },
            { tag: "two items at 619", count: 2, width: 619, columns: 1, tileWidth: 619 },
            { tag: "one item however wide", count: 1, width: 2000, columns: 1, tileWidth: 2000 },
            { tag: "three items at 800", count: 3, width: 800, columns: 2, tileWidth: 394 },
        ]
    }
    function test_gallery_columns(data) {
        const items = []
        for (let i = 0; i < data.count; ++i)
            items.push(tutorial("step-" + i))
        const gallery = createTemporaryObject(galleryComponent, window.contentItem, { width: data.width, items: items })
        compare(gallery.columns, data.columns)
        const first = findChild(gallery, "product-tutorial-step-0")
        compare(first.width, data.tileWidth)
        if (data.count > 1) {
            const second = findChild(gallery, "product-tutorial-step-1")
            tryCompare(second, "x", data.columns === 2 ? data.tileWidth + 12 : 0)
            tryVerify(() => (second.y > 0) === (data.columns === 1), 1000, "a single column wraps")
        }
    }

    function test_gallery_tiles_keep_their_picture_bounds_and_labels() {
        const narrow = tutorial("narrow")
        const labelled = tutorial("labelled")
        labelled.semanticLabel = "从臂校准示意图"
        const gallery = createTemporaryObject(galleryComponent, window.contentItem, { width: 120, items: [narrow, labelled] })
        const tile = findChild(gallery, "product-tutorial-narrow")
        compare(findChild(tile, "product-tutorial-picture").height, 120, "never lower than 120")
        compare(tile.Accessible.role, Accessible.Graphic)
        compare(tile.Accessible.name, "校准从臂。把从臂摆到中位。")
        compare(findChild(gallery, "product-tutorial-labelled").Accessible.name, "从臂校准示意图")

        gallery.width = 2000
        compare(findChild(tile, "product-tutorial-picture").height, 240, "capped at maxImageHeight")

        const empty = createTemporaryObject(galleryComponent, window.contentItem, { width: 700, items: [] })
        compare(empty.height, 0)
    }

    function test_log_panel_empty_text_and_expansion() {
        const log = createTemporaryObject(logComponent, window.contentItem, { initiallyExpanded: true })
        const placeholder = findChild(log, "product-log-empty")
        compare(placeholder.text, "暂无任务日志。")
        compare(placeholder.color, OrvexTheme.palette.textTertiary)
        compare(findChild(log, "product-log-header").Accessible.name, "详细信息，已展开")
        log.initiallyExpanded = false
        verify(log.expanded, "a later initiallyExpanded changes nothing")

        log.lines = ["烧录开始", "写入 4096 字节"]
        verify(!placeholder.visible)
        const scroller = findChild(log, "product-log-scroller")
        scroller.forceLayout()
        compare(scroller.count, 2)
        compare(scroller.itemAtIndex(0).text, "烧录开始")
        compare(scroller.itemAtIndex(1).text, "写入 4096 字节")
        verify(scroller.itemAtIndex(1).y > scroller.itemAtIndex(0).y)
        compare(scroller.itemAtIndex(0).color, OrvexTheme.palette.textSecondary)

        mouseClick(findChild(log, "product-log-header"))
        verify(!log.expanded)
        compare(findChild(log, "product-log-header").Accessible.name, "详细信息，已收起")
        compare(log.height, 36)

        const fresh = createTemporaryObject(logComponent, window.contentItem, { initiallyExpanded: false })
        verify(!fresh.expanded, "a new panel starts from the new value")
    }

    function test_log_panel_scrolls_a_long_log_from_the_top() {
        const lines = []
        for (let i = 0; i < 200; ++i)
            lines.push("第 " + i + " 行")
        const log = createTemporaryObject(logComponent, window.contentItem, { initiallyExpanded: true, lines: lines })
        compare(findChild(log, "product-log-body").height, 180)
        const scroller = findChild(log, "product-log-scroller")
        verify(scroller.contentHeight > scroller.height)
        compare(scroller.contentY, 0)
        compare(scroller.itemAtIndex(0).text, "第 0 行")

        // The last line is reached by scrolling, and the first again after it.
        scroller.positionViewAtEnd()
        compare(scroller.itemAtIndex(199).text, "第 199 行")
        verify(scroller.itemAtIndex(0) === null, "rows out of sight are not built")
        scroller.positionViewAtBeginning()
        compare(scroller.itemAtIndex(0).text, "第 0 行")
    }

    function test_disabled_checked_checkbox_row() {
        const row = createTemporaryObject(checkboxComponent, window.contentItem, { value: true })
        const box = findChild(row, "product-checkbox-box")
        fuzzyCompare(box.color.a, 0.45, 0.01)
        verify(findChild(row, "product-checkbox-check").visible)
        compare(findChild(row, "product-checkbox-title").color, OrvexTheme.palette.textTertiary)
        compare(row.Accessible.name, "自动重连。断开后每隔 5 秒重试。")
        mouseClick(row)
        compare(reported, [])

        row.onChanged = v => testCase.reported.push(v)
        fuzzyCompare(box.color.a, 1, 0.01)
        mouseClick(row)
        compare(reported, [false])
    }

    function test_guided_sequence_markers_and_connectors() {
        const one = createTemporaryObject(sequenceComponent, window.contentItem, {
            steps: [{ title: "连接", description: "插上 USB。", state: ProductGuidedStepState.Complete }]
        })
        const only = findChild(one, "product-guided-step-0")
        verify(!findChild(only, "product-guided-connector").visible, "one step draws no connector")
        verify(findChild(only, "product-guided-check").visible, "a complete step shows the check")
        verify(!findChild(only, "product-guided-number").visible)
        compare(only.Accessible.name, "步骤 1，连接，已完成。插上 USB。")

        const three = createTemporaryObject(sequenceComponent, window.contentItem, {
            steps: [
                { title: "连接", description: "插上 USB。", state: ProductGuidedStepState.Complete },
                { title: "选择固件", description: "从列表中选择。", state: ProductGuidedStepState.Active },
                { title: "烧录", description: "等待完成。", state: ProductGuidedStepState.Pending },
            ]
        })
        const success = OrvexTheme.palette.success
        const firstLine = findChild(findChild(three, "product-guided-step-0"), "product-guided-connector")
        verify(firstLine.visible)
        compare(firstLine.color, Qt.rgba(success.r, success.g, success.b, 0.38))
        const second = findChild(three, "product-guided-step-1")
        const number = findChild(second, "product-guided-number")
        compare(number.text, "2")
        verify(number.visible)
        // The product's font, never the system's default (a serif on some machines).
        verify(number.font.family.length > 0)
        compare(number.font.family, OrvexTextStyles.style(11, Font.Bold, 0).font.family)
        compare(findChild(second, "product-guided-connector").color, OrvexTheme.palette.separator)
        compare(second.Accessible.name, "步骤 2，选择固件，当前步骤。从列表中选择。")
        verify(!findChild(findChild(three, "product-guided-step-2"), "product-guided-connector").visible)
    }

    function test_glass_surface_materials() {
        const sidebar = createTemporaryObject(glassComponent, window.contentItem, { material: OrvexStyle.Sidebar })
        verify(sidebar.translucent)
        compare(findChild(sidebar, "orvex-glass-fill").color, OrvexTheme.palette.glassPanel)
        compare(findChild(sidebar, "orvex-glass-border").border.color, OrvexTheme.palette.glassStroke)
        const content = createTemporaryObject(glassComponent, window.contentItem, { material: OrvexStyle.Content })
        verify(!content.translucent)
        compare(findChild(content, "orvex-glass-fill").color, OrvexTheme.palette.surface)
        compare(findChild(content, "orvex-glass-border").border.color, OrvexTheme.palette.border)

        OrvexPlatformSettings.highContrast = true
        verify(!sidebar.translucent)
        verify(!sidebar.blurred)
        compare(findChild(sidebar, "orvex-glass-fill").color, OrvexTheme.palette.surface)
        compare(findChild(sidebar, "orvex-glass-border").border.color, OrvexTheme.palette.textPrimary)
    }

    function test_glass_surface_blurs_only_translucent_glass_with_blur_enabled_data() {
        return [
            { tag: "sidebar", material: OrvexStyle.Sidebar, highContrast: false, backdrop: true, blurred: true, drawn: true },
            { tag: "content is opaque", material: OrvexStyle.Content, highContrast: false, backdrop: true, blurred: false, drawn: false },
            { tag: "opaque materials preferred", material: OrvexStyle.Sidebar, highContrast: true, backdrop: true, blurred: false, drawn: false },
            { tag: "nothing behind to blur", material: OrvexStyle.Sidebar, highContrast: false, backdrop: false, blurred: true, drawn: false },
        ]
    }

    function test_glass_surface_blurs_only_translucent_glass_with_blur_enabled(data) {
        OrvexPlatformSettings.highContrast = data.highContrast
        const surface = createTemporaryObject(glassComponent, window.contentItem,
                                              { material: data.material, backdrop: data.backdrop ? backdropPicture : null })
        compare(surface.blurred, data.blurred)
        const blur = findChild(surface, "orvex-glass-blur")
        compare(blur.active, data.drawn)
        compare(findChild(blur, "orvex-backdrop-composite").visible, data.drawn)
        compare(findChild(blur, "orvex-backdrop-capture").sourceItem, data.drawn ? backdropPicture : null,
                "only a drawn blur captures the backdrop")
        if (data.drawn) {
            compare(blur.sigma, 18)
            compare(blur.cornerRadius, 20)
        }
    }

    function test_glass_blur_reads_the_backdrop_around_the_box_within_its_bounds() {
        const surface = createTemporaryObject(glassComponent, window.contentItem,
                                              { material: OrvexStyle.Sidebar, backdrop: backdropPicture, x: 10, y: 500 })
        const blur = findChild(surface, "orvex-glass-blur")
        // Three sigmas of reach on every side, cut at the backdrop's edges.
        compare(blur.region, Qt.rect(0, 500 - 54, 10 + 200 + 54, 100 + 108))
        compare(findChild(blur, "orvex-backdrop-capture").sourceRect, blur.region)
        // Blurred at a quarter of the resolution: about four texels per sigma.
        compare(blur.textureSize, Qt.size(66, 52))
        surface.x = 300
        compare(blur.region, Qt.rect(246, 446, 200 + 108, 100 + 108), "the region follows the surface")
    }

    function test_nav_item_icon_builder_and_selection() {
        const item = createTemporaryObject(navItemComponent, window.contentItem, { iconBuilder: atomIcon, selected: true })
        const view = findChild(item, "orvex-nav-item-icon-view")
        verify(view.item)
        compare(view.width, 18)
        compare(view.height, 18)
        compare(view.item.color, OrvexTheme.palette.accent)
        item.selected = false
        compare(view.item.color, OrvexTheme.palette.textTertiary)
        verify(!findChild(item, "orvex-nav-item-glyph").visible)
        compare(item.Accessible.name, "智能体")
    }

    Component {
        id: atomIcon
        Rectangle { objectName: "atom" }
    }

    function test_back_button_calls_back_and_reads_as_back() {
        const button = createTemporaryObject(backButtonComponent, window.contentItem, { onPressed: () => testCase.reported.push("back") })
        compare(button.width, 44)
        compare(button.Accessible.name, "返回")
        mouseClick(button)
        compare(reported, ["back"])
    }
}
