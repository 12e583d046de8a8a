import QtQuick
import QtTest
import OrvexDeck

// The update banner shows the updater's phase, progress and message and calls its
// operations; without an updater it only offers the download page.
TestCase {
    id: testCase
    name: "OrvexUpdateBanner"
    when: windowShown

    property var calls: []

    // Stands in for AppUpdater: the same properties and operations.
    QtObject {
        id: fakeUpdater
        property int phase: AppUpdatePhase.Available
        property var progress: null
        property string message: ""
        function requestStart() { testCase.calls.push("start") }
        function cancel() { testCase.calls.push("cancel") }
        function requestRestartIntoUpdate() { testCase.calls.push("restart") }
    }

    Window {
        id: window
        width: 400
        height: 400
        visible: true

        OrvexUpdateBanner {
            id: banner
            x: 40
            y: 40
            version: "1.0.0"
            notes: "修复了若干问题。"
            updater: fakeUpdater
            onDismiss: () => testCase.calls.push("dismiss")
            onOpenDownload: () => testCase.calls.push("download")
        }
    }

    function find(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = find(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    // The labels of the right-aligned action row, as drawn.
    function actionLabels() {
        return banner.actions.map(action => action[0])
    }

    function tap(label) {
        const action = find(banner, "app-update-action-" + label)
        verify(action !== null, label)
        mouseClick(action)
    }

    function showPhase(phase, progress, message) {
        fakeUpdater.phase = phase
        fakeUpdater.progress = progress === undefined ? null : progress
        fakeUpdater.message = message || ""
        calls = []
        waitForRendering(banner)
    }

    function init() {
        banner.updater = fakeUpdater
        banner.notes = "修复了若干问题。"
        showPhase(AppUpdatePhase.Available)
    }

    function test_title_notes_and_entrance() {
        tryCompare(banner, "shown", true)
        compare(find(banner, "app-update-title").text, "发现新版本 1.0.0")
        verify(find(banner, "app-update-notes").visible)
        compare(find(banner, "app-update-notes").maximumLineCount, 3)
        compare(find(banner, "app-update-card").radius, 14)
        compare(banner.width, 320)
        banner.notes = ""
        verify(!find(banner, "app-update-notes").visible, "no notes: only the title above the buttons")
    }

    function test_available_offers_later_and_install_now() {
        compare(actionLabels(), ["以后再说", "立即更新"])
        tap("立即更新")
        tap("以后再说")
        compare(calls, ["start", "dismiss"])
    }

    function test_without_updater_only_the_download_page() {
        banner.updater = null
        waitForRendering(banner)
        compare(actionLabels(), ["以后再说", "前往下载"])
        tap("前往下载")
        compare(calls, ["download"])
    }

    function test_download_progress_text_and_bar_data() {
        return [
            { tag: "0.424", phase: AppUpdatePhase.Downloading, progress: 0.424, status: "正在下载 42%", bar: 0.424 },
            { tag: "0.996", phase: AppUpdatePhase.Downloading, progress: 0.996, status: "正在下载 100%", bar: 0.996 },
            { tag: "unknown size", phase: AppUpdatePhase.Downloading, progress: null, status: "正在下载…", bar: null },
            { tag: "verifying", phase: AppUpdatePhase.Verifying, progress: 0.5, status: "正在校验…", bar: null },
            { tag: "installing", phase: AppUpdatePhase.Installing, progress: 1, status: "正在准备安装…", bar: null },
        ]
    }

    function test_download_progress_text_and_bar(data) {
        showPhase(data.phase, data.progress)
        compare(find(banner, "app-update-status").text, data.status)
        const bar = find(banner, "app-update-progress")
        verify(bar.visible)
        compare(bar.height, 4)
        if (data.bar === null)
            verify(bar.indeterminate, "the bar runs without a known progress")
        else
            compare(bar.value, data.bar)
        compare(actionLabels(), [], "only 取消 while working")
        verify(find(banner, "app-update-action-取消").visible)
        tap("取消")
        compare(calls, ["cancel"])
    }

    function test_ready_to_restart() {
        showPhase(AppUpdatePhase.ReadyToRestart)
        compare(find(banner, "app-update-message").text, "新版本已就绪，重启后生效。")
        verify(!find(banner, "app-update-progress").visible)
        verify(!find(banner, "app-update-action-取消").visible)
        compare(actionLabels(), ["以后再说", "重启并使用新版本"])
        tap("重启并使用新版本")
        compare(calls, ["restart"])
    }

    function test_failed_offers_retry() {
        showPhase(AppUpdatePhase.Failed, null, "安装包校验失败，已丢弃。请稍后重试。")
        compare(find(banner, "app-update-message").text, "安装包校验失败，已丢弃。请稍后重试。")
        compare(actionLabels(), ["以后再说", "重试"])
        tap("重试")
        compare(calls, ["start"])
    }

    function test_manual_only_sends_to_the_download_page() {
        showPhase(AppUpdatePhase.ManualOnly, null, "当前系统暂不支持应用内更新，请从下载页获取新版本。")
        compare(find(banner, "app-update-message").text, "当前系统暂不支持应用内更新，请从下载页获取新版本。")
        compare(actionLabels(), ["以后再说", "前往下载"])
        tap("前往下载")
        compare(calls, ["download"])
    }
}
