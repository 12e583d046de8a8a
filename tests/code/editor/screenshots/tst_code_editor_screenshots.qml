import QtQuick
import QtTest
import OrvexDeck

// Pictures of the editor column with files of a robot's workspace open (Python, C++,
// YAML, URDF, CMake, Markdown), in both brightnesses, into build/screenshots/code/ for
// people to look at.
TestCase {
    id: testCase
    name: "CodeEditorScreenshots"
    when: windowShown

    Window {
        id: window
        width: 1100
        height: 640
        visible: true
        color: OrvexTheme.colors.background
        CodeWorkspaceEditor {
            id: editor
            anchors.fill: parent
            session: editorRig.session
        }
    }

    readonly property string python: "import math\n\n\nclass Sensor:\n    \"\"\"Reads one channel of the board.\"\"\"\n\n"
        + "    def __init__(self, name: str, scale: float = 0.5):\n        self.name = name\n"
        + "        self.scale = scale  # volts per count\n\n    def read(self, raw: int) -> float:\n"
        + "        if raw < 0:\n            raise ValueError(f\"bad reading {raw}\")\n"
        + "        return round(math.sqrt(raw * self.scale), 3)\n\n\nsensors = [Sensor(\"left\"), Sensor(\"right\", 1.5)]\n"
    readonly property string cpp: "#include <cstdio>\n#include <vector>\n\n// Sums the samples of one channel.\n"
        + "template <typename T>\nT total(const std::vector<T> &values) {\n    T sum = 0;\n"
        + "    for (const T &v : values)\n        sum += v * 2;\n    return sum;\n}\n\n"
        + "int main() {\n    std::vector<int> samples{1, 2, 3};\n    std::printf(\"total: %d\\n\", total(samples));\n"
        + "    return 0;\n}\n"

    readonly property string yaml: "# Navigation parameters of the rover\ncontroller_server:\n  ros__parameters:\n"
        + "    use_sim_time: false\n    controller_frequency: 20.0  # Hz\n    plugins: [\"FollowPath\"]\n"
        + "    FollowPath:\n      plugin: \"dwb_core::DWBLocalPlanner\"\n      min_vel_x: 0.0\n      max_vel_x: 0.26\n"
        + "      max_vel_theta: 1.0\n      debug_trajectory_details: true\n      critics:\n        - RotateToGoal\n"
        + "        - Oscillation\n        - PathAlign\n      PathAlign.scale: 32.0\n      frame: null\n"
    readonly property string urdf: "<?xml version=\"1.0\"?>\n<!-- The rover's base and its left wheel -->\n"
        + "<robot name=\"rover\" xmlns:xacro=\"http://www.ros.org/wiki/xacro\">\n"
        + "  <xacro:property name=\"wheel_radius\" value=\"0.033\"/>\n  <link name=\"base_link\">\n"
        + "    <visual>\n      <geometry>\n        <box size=\"0.30 0.20 0.10\"/>\n      </geometry>\n"
        + "      <material name=\"blue\"><color rgba=\"0 0 0.8 1\"/></material>\n    </visual>\n  </link>\n"
        + "  <joint name=\"left_wheel_joint\" type=\"continuous\">\n    <parent link=\"base_link\"/>\n"
        + "    <child link=\"left_wheel\"/>\n    <origin xyz=\"0 0.11 0\" rpy=\"-1.5708 0 0\"/>\n"
        + "    <axis xyz=\"0 0 1\"/>\n  </joint>\n</robot>\n"
    readonly property string cmake: "cmake_minimum_required(VERSION 3.8)\nproject(rover_driver)\n\n"
        + "# ROS 2 packages the driver needs\nfind_package(ament_cmake REQUIRED)\nfind_package(rclcpp REQUIRED)\n"
        + "find_package(geometry_msgs REQUIRED)\n\nadd_executable(driver src/driver.cpp)\n"
        + "target_compile_features(driver PUBLIC cxx_std_17)\nament_target_dependencies(driver rclcpp geometry_msgs)\n\n"
        + "install(TARGETS driver DESTINATION lib/${PROJECT_NAME})\nament_package()\n"
    readonly property string markdown: "# Rover driver\n\nDrives the rover's two wheels from **cmd_vel** messages.\n\n"
        + "## Build\n\n1. Source ROS 2 *Humble*.\n2. Run `colcon build --packages-select rover_driver`.\n\n"
        + "```bash\nros2 run rover_driver driver --ros-args -p max_speed:=0.26\n```\n\n"
        + "> The wheels stop when no message came for 0.5 s.\n\nSee the [wiring guide](docs/wiring.md).\n"

    function colourCount(image) {
        const seen = {}
        let count = 0
        for (let y = 60; y < 400; y += 3)
            for (let x = 60; x < 600; x += 3) {
                const key = String(image.pixel(x, y))
                if (!seen[key]) {
                    seen[key] = true
                    ++count
                }
            }
        return count
    }

    function test_highlighted_files_in_both_brightnesses_data() {
        return [
            { tag: "python-dark", file: "sensors.py", dark: true },
            { tag: "python-light", file: "sensors.py", dark: false },
            { tag: "cpp-dark", file: "board.cpp", dark: true },
            { tag: "cpp-light", file: "board.cpp", dark: false },
            { tag: "yaml-dark", file: "nav2_params.yaml", dark: true },
            { tag: "yaml-light", file: "nav2_params.yaml", dark: false },
            { tag: "urdf-dark", file: "rover.urdf", dark: true },
            { tag: "urdf-light", file: "rover.urdf", dark: false },
            { tag: "markdown-dark", file: "README.md", dark: true },
            { tag: "markdown-light", file: "README.md", dark: false },
            // No grammar package serves CMake: its file shows plain, in the status bar's
            // language.
            { tag: "cmake-dark", file: "CMakeLists.txt", dark: true, plain: true },
            { tag: "cmake-light", file: "CMakeLists.txt", dark: false, plain: true },
        ]
    }

    function test_highlighted_files_in_both_brightnesses(data) {
        compare(editorRig.error, "")
        editorRig.reset()
        const files = { "sensors.py": python, "board.cpp": cpp, "nav2_params.yaml": yaml, "rover.urdf": urdf,
                        "CMakeLists.txt": cmake, "README.md": markdown }
        for (const name in files) {
            editorRig.put(name, files[name])
            editorRig.open(name)
        }
        editor.editorModel.selectDocument(editorRig.path(data.file))
        OrvexThemeController.setMode(data.dark ? OrvexThemeController.Dark : OrvexThemeController.Light)
        tryVerify(() => OrvexTheme.dark === data.dark)
        tryVerify(() => editor.editorModel.editorController.dark === data.dark)
        wait(300)
        const image = grabImage(window.contentItem)
        if (!data.plain)
            verify(colourCount(image) > 12, "the text is coloured")
        image.save(editorRig.screenshotPath("code-editor-" + data.tag + ".png"))
    }

    function cleanupTestCase() {
        OrvexThemeController.setMode(OrvexThemeController.System)
    }
}
