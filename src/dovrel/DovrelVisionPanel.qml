import QtQuick
import OrvexDeck

// The humanoid's "AI 视觉": its eight vision functions beside the camera.
DovrelFunctionPanel {
    objectName: "dovrel-vision-panel"
    title: "AI 视觉"
    functions: [
        { name: "colorTrack", icon: 0xE180, description: "追踪并锁定指定颜色目标" },
        { name: "kickBall", icon: 0xE62F, description: "识别球体并自动射门" },
        { name: "visualPatrol", icon: 0xE53E, description: "沿地面线路自动行走" },
        { name: "faceDetect", icon: 0xE371, description: "检测画面中的人脸" },
        { name: "gestureControl", icon: 0xE1D7, description: "识别手势并执行指令" },
        { name: "apriltagDetect", icon: 0xE1DF, description: "识别 AprilTag 标签" },
        { name: "transport", icon: 0xE1BB, description: "识别并搬运色块" },
        { name: "colorClassify", icon: 0xE4B3, description: "按颜色分类码垛" },
    ]
}
