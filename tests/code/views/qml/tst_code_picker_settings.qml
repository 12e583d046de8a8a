import QtQuick
import QtTest
import OrvexDeck
import OrvexDeckTest

// The device folder chooser and the workspace settings dialog over a real window.
TestCase {
    id: testCase
    name: "CodeDirectoryPickerAndSettings"
    when: windowShown

    property var chosenPaths: []

    CodeViewsRig { id: rig }

    Window {
        id: window
        width: 900
        height: 700
        visible: true
        Item { id: layer; anchors.fill: parent }
    }

    CodeDirectoryPicker {
        id: picker
        session: rig.session
        message: "选择后，文件浏览、编辑和终端都会以此目录为项目根目录。"
        unavailableMessage: "不能选择当前文件夹、原位置或它自身内部的文件夹。"
        onChosen: path => testCase.chosenPaths.push(path)
    }
    CodeWorkspaceSettingsDialog { id: settings; session: rig.session }

    function initTestCase() {
        tryVerify(() => rig.ready, 10000)
    }

    function init() {
        OrvexModalHost.overlay = layer
        chosenPaths = []
        picker.canSelect = null
    }

    function cleanup() {
        while (OrvexModalHost.topRoute) {
            OrvexModalHost.topRoute.close()
            OrvexModalHost.topRoute.finish()
        }
        OrvexModalHost.overlay = null
    }

    function opened(route) {
        tryVerify(() => route.status === OrvexRouteStatus.Completed)
        return OrvexModalHost.topView
    }

    function pathShown(view) { return findChild(view, "code-directory-path").text }

    function test_up_from_a_folder_and_at_the_root() {
        picker.initialPath = "/"
        let view = opened(picker.open())
        tryVerify(() => !findChild(view, "code-directory-up").enabled === true && pathShown(view) === "/", 5000)
        verify(!findChild(view, "code-directory-up").enabled)
        cleanup(); init()

        picker.initialPath = rig.makeDir("a/b")
        view = opened(picker.open())
        tryVerify(() => findChild(view, "code-directory-up").enabled, 5000)
        mouseClick(findChild(view, "code-directory-up"))
        tryCompare(findChild(view, "code-directory-path"), "text", rig.home + "/a", 5000)
    }

    function test_the_last_navigation_wins() {
        rig.makeDir("slow")
        rig.makeDir("fast")
        picker.initialPath = rig.home
        const view = opened(picker.open())
        tryVerify(() => findChild(view, "code-directory-" + rig.home + "/slow"), 5000)
        rig.delayListing(rig.home + "/slow", 400)
        mouseClick(findChild(view, "code-directory-" + rig.home + "/slow"))
        // The second click lands before the first listing has answered.
        findChild(view, "code-directory-picker").browser.open(rig.home + "/fast")
        tryCompare(findChild(view, "code-directory-path"), "text", rig.home + "/fast", 5000)
        wait(600) // the slow listing has answered by now and was dropped
        compare(pathShown(view), rig.home + "/fast")
        verify(findChild(view, "code-directory-empty").visible)
        mouseClick(findChild(view, "code-directory-use-current"))
        tryCompare(testCase, "chosenPaths", [rig.home + "/fast"])
    }

    function test_an_unreadable_folder_keeps_the_last_listing() {
        rig.makeDir("open/locked")
        picker.initialPath = rig.home + "/open"
        const view = opened(picker.open())
        tryVerify(() => findChild(view, "code-directory-" + rig.home + "/open/locked"), 5000)
        rig.failListing(rig.home + "/open/locked")
        mouseClick(findChild(view, "code-directory-" + rig.home + "/open/locked"))
        tryVerify(() => findChild(view, "code-directory-error").visible, 5000)
        verify(findChild(view, "code-directory-error").text.length > 0)
        compare(pathShown(view), rig.home + "/open")
        verify(findChild(view, "code-directory-use-current").enabled)
        rig.failListing("")
    }

    function test_refused_folders_disable_confirm_and_show_why() {
        rig.makeDir("src/inner")
        picker.initialPath = rig.home + "/src"
        picker.canSelect = path => path !== rig.home + "/src"
        const view = opened(picker.open())
        tryCompare(findChild(view, "code-directory-path"), "text", rig.home + "/src", 5000)
        tryVerify(() => !findChild(view, "code-directory-use-current").enabled, 5000)
        compare(findChild(view, "code-directory-message").text, picker.unavailableMessage)
        compare(findChild(view, "code-directory-message").color, OrvexTheme.palette.danger)
        mouseClick(findChild(view, "code-directory-" + rig.home + "/src/inner"))
        tryVerify(() => findChild(view, "code-directory-use-current").enabled, 5000)
        compare(findChild(view, "code-directory-message").text, picker.message)
    }

    function test_recent_roots_menu() {
        for (const name of ["r1", "r2", "r3"]) {
            rig.openRoot(rig.makeDir(name))
            tryVerify(() => rig.ready, 5000)
        }
        picker.initialPath = rig.home
        const view = opened(picker.open())
        const recent = findChild(view, "code-directory-recent")
        tryVerify(() => recent.visible, 5000)
        // Most recent first; the workspace's first root (home) came before them.
        compare(recent.entries.map(e => e.label), [rig.home + "/r3", rig.home + "/r2", rig.home + "/r1", rig.home])
        recent.onSelected(rig.home + "/r2")
        tryCompare(findChild(view, "code-directory-path"), "text", rig.home + "/r2", 5000)
        rig.openRoot(rig.home)
        tryVerify(() => rig.ready, 5000)
    }

    function test_settings_follow_the_session() {
        const view = opened(settings.open())
        verify(findChild(view, "code-workspace-settings-dialog-card"))
        const toggle = findChild(view, "code-settings-auto-save")
        const layout = findChild(view, "code-layout-picker")
        compare(toggle.value, true)
        mouseClick(toggle)
        tryCompare(toggle, "value", false)
        mouseClick(toggle)
        tryCompare(toggle, "value", true)

        compare(layout.value, "classic")
        compare(findChild(view, "code-layout-description").text, "文件、编辑器和终端按工作区分区显示。")
        layout.onChanged("vscode")
        tryCompare(layout, "value", "vscode")
        compare(findChild(view, "code-layout-description").text, "文件树固定在左侧，编辑器和终端集中在主区域。")
        layout.onChanged("classic")
        tryCompare(layout, "value", "classic")

        // A long operation of the session disables both controls until it ends.
        rig.delayListing(rig.home, 500)
        rig.refresh()
        tryVerify(() => !toggle.enabled && layout.onChanged === null, 2000)
        tryVerify(() => toggle.enabled && layout.onChanged !== null, 5000)
        rig.delayListing(rig.home, 0)
    }
}
