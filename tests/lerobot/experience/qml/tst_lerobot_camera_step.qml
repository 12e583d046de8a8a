import QtQuick
import QtTest
import OrvexDeck

// The camera step's cards: the role pills hand the camera and the role to the step, the
// confirm and scan buttons follow their enabling, no preview is offered without a ready
// runtime, and opening one card's preview closes the other's.
TestCase {
    id: testCase
    name: "LeRobotCameraStepCards"
    when: windowShown

    Window {
        id: window
        width: 1000
        height: 900
        visible: true
    }

    Component {
        id: stepComponent
        LeRobotCameraStep {
            width: 960
            height: 880
            task: ({ active: false, statusMessage: "", statusIsError: false, shownLog: [] })
        }
    }

    property var assigned: []

    function cameraState(interpreter, confirmEnabled) {
        return {
            view: {
                cameras: [
                    { title: "摄像头 1", id: "0", role: "environment", roleLabel: "环境相机", previewKey: "preview-0" },
                    { title: "摄像头 2", id: "1", role: "unused", roleLabel: "不使用", previewKey: "preview-1" },
                ],
                status: { title: "请确认画面和用途", text: "", tone: "warning" },
                confirmLabel: "确认相机分配",
                confirmEnabled: confirmEnabled,
                scanEnabled: true,
                previewInterpreter: interpreter,
            },
            recovery: ({}),
            assignRole: function(id, role) { testCase.assigned = testCase.assigned.concat([id + ":" + role]) },
            scan: function() {},
            confirm: function() {},
        }
    }

    function init() {
        OrvexPlatformSettings.disableAnimations = true
        assigned = []
    }

    function test_rolePillsAndButtons() {
        const camera = cameraState("", false)
        const step = createTemporaryObject(stepComponent, window.contentItem, { camera: camera })
        const pill = findChild(step, "lerobot-camera-role-follower-1")
        verify(pill)
        mouseClick(pill)
        compare(testCase.assigned, ["1:follower"])
        verify(!findChild(step, "lerobot-camera-confirm").enabled, "nothing to confirm")
        verify(findChild(step, "lerobot-camera-rescan").enabled)
        verify(!findChild(step, "preview-0").visible, "no preview without a ready runtime")
    }

    function test_oneOpenPreviewAtATime() {
        // A missing interpreter: the previews show their start failure, no process runs.
        const step = createTemporaryObject(stepComponent, window.contentItem,
                                           { camera: cameraState("/nonexistent/python3", true) })
        verify(findChild(step, "lerobot-camera-confirm").enabled)
        const first = findChild(step, "preview-0")
        const second = findChild(step, "preview-1")
        verify(first.visible && second.visible)
        mouseClick(findChild(step, "lerobot-camera-preview-toggle-0"))
        verify(first.open)
        compare(findChild(step, "lerobot-camera-preview-toggle-0").label, "关闭预览")
        mouseClick(findChild(step, "lerobot-camera-preview-toggle-1"))
        verify(!first.open, "the first preview closed")
        verify(second.open)
        tryVerify(() => findChild(step, "lerobot-camera-preview-error") !== null
                        && findChild(step, "lerobot-camera-preview-error").text === "预览启动失败，请稍后重试或重新探测相机。",
                  5000)
        mouseClick(findChild(step, "lerobot-camera-preview-toggle-1"))
        verify(!second.open)
        compare(LeRobotOpenCameraPreview.owner, null)
    }
}
