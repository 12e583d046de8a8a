import QtQuick
import QtTest
import OrvexDeck
import OrvexDeckTest

// Picked and dropped files into a folder of the device: the conflict question, the
// status while it runs, and the closing toast.
TestCase {
    id: testCase
    name: "CodeImportFlow"
    when: windowShown

    CodeViewsRig { id: rig }

    Window {
        id: window
        width: 900
        height: 700
        visible: true
        Item { id: layer; anchors.fill: parent }
        Item { id: toastLayer; anchors.fill: parent }
    }

    CodeImportFlow { id: flow; session: rig.session }

    function initTestCase() {
        tryVerify(() => rig.ready, 10000)
    }

    function init() {
        OrvexModalHost.overlay = layer
        OrvexToasts.overlay = toastLayer
    }

    function cleanup() {
        while (OrvexModalHost.topRoute) {
            OrvexModalHost.topRoute.close()
            OrvexModalHost.topRoute.finish()
        }
        if (OrvexToasts.current)
            OrvexToasts.dismiss(OrvexToasts.current)
        OrvexModalHost.overlay = null
        OrvexToasts.overlay = null
    }

    function toastText() { return OrvexToasts.current ? OrvexToasts.current.message : "" }

    function test_new_names_upload_without_asking() {
        const folder = rig.makeDir("fresh")
        const statuses = []
        const watch = () => { if (flow.importStatus.length > 0) statuses.push(flow.importStatus) }
        flow.importStatusChanged.connect(watch)
        flow.importFiles([rig.localFile("a.txt", "A"), rig.localFile("b.txt", "BB")], folder)
        verify(flow.importing)
        tryVerify(() => !flow.importing, 10000)
        flow.importStatusChanged.disconnect(watch)
        compare(OrvexModalHost.count, 0)
        compare(rig.names("fresh"), ["a.txt", "b.txt"])
        compare(statuses[0], "正在检查目标目录")
        verify(statuses.indexOf("正在上传 a.txt") > 0)
        compare(flow.importStatus, "")
        compare(toastText(), "已上传 2 个文件。")
        compare(OrvexToasts.current.tone, OrvexToastTone.Success)
        compare(OrvexToasts.current.duration, 5000)
    }

    function test_conflicts_ask_first_data() {
        return [
            { tag: "cancel", button: "code-import-conflict-cancel", names: ["main.py"], content: "old", toast: "" },
            { tag: "keep both", button: "code-import-conflict-keep-both", names: ["main (1).py", "main.py"], content: "old",
              toast: "已上传 1 个文件，自动重命名 1 项。" },
            { tag: "replace", button: "code-import-conflict-replace", names: ["main.py"], content: "new",
              toast: "已上传 1 个文件，替换 1 项。" },
        ]
    }
    function test_conflicts_ask_first(data) {
        const folder = rig.makeDir("taken-" + data.tag.replace(" ", "-"))
        const relative = folder.substring(rig.home.length + 1)
        rig.put(relative + "/main.py", "old")
        tryVerify(() => rig.ready, 5000)
        flow.importFiles([rig.localFile("main.py", "new")], folder)
        tryVerify(() => OrvexModalHost.topRoute && OrvexModalHost.topRoute.status === OrvexRouteStatus.Completed, 5000)
        const view = OrvexModalHost.topView
        compare(findChild(view, "code-import-conflict-message").text, "“main.py”已存在。替换会更新同名文件，并合并同名文件夹。")
        mouseClick(findChild(view, data.button))
        tryVerify(() => !flow.importing, 10000)
        compare(rig.names(relative), data.names)
        compare(rig.read(relative + "/main.py"), data.content)
        compare(toastText(), data.toast)
    }

    function test_a_dropped_folder_goes_with_its_contents() {
        const folder = rig.makeDir("drop")
        rig.localFile("pack/one.txt", "1")
        rig.localFile("pack/two.txt", "2")
        const pack = rig.localFile("pack/one.txt", "1").replace("/one.txt", "")
        flow.importDropped([pack, rig.localFile("loose.txt", "L"), rig.localFile("loose.txt", "L")], folder)
        // The same name twice among the dropped items is a conflict too.
        tryVerify(() => OrvexModalHost.topRoute && OrvexModalHost.topRoute.status === OrvexRouteStatus.Completed, 5000)
        mouseClick(findChild(OrvexModalHost.topView, "code-import-conflict-keep-both"))
        tryVerify(() => !flow.importing, 10000)
        compare(rig.names("drop"), ["loose (1).txt", "loose.txt", "pack"])
        compare(rig.names("drop/pack"), ["one.txt", "two.txt"])
        compare(toastText(), "已上传 4 个文件，处理 1 个文件夹，自动重命名 1 项。")
    }

    function test_a_failed_check_ends_in_the_error_toast() {
        flow.importFiles([rig.localFile("x.txt", "x")], rig.home + "/missing-folder")
        tryVerify(() => !flow.importing, 10000)
        verify(toastText().startsWith("无法上传："), toastText())
        compare(OrvexToasts.current.tone, OrvexToastTone.Error)
        compare(flow.importStatus, "")
    }
}
