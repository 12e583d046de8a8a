import QtQuick
import QtTest
import OrvexDeck

// Pictures of the editor column with a Python and a C++ file open, in both
// brightnesses, into build/screenshots/code/ for people to look at.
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
        ]
    }

    function test_highlighted_files_in_both_brightnesses(data) {
        compare(editorRig.error, "")
        editorRig.reset()
        editorRig.put("sensors.py", python)
        editorRig.put("board.cpp", cpp)
        editorRig.open("sensors.py")
        editorRig.open("board.cpp")
        editor.editorModel.selectDocument(editorRig.path(data.file))
        OrvexThemeController.setMode(data.dark ? OrvexThemeController.Dark : OrvexThemeController.Light)
        tryVerify(() => OrvexTheme.dark === data.dark)
        tryVerify(() => editor.editorModel.editorController.dark === data.dark)
        wait(300)
        const image = grabImage(window.contentItem)
        verify(colourCount(image) > 12, "the text is coloured")
        image.save(editorRig.screenshotPath("code-editor-" + data.tag + ".png"))
    }

    function cleanupTestCase() {
        OrvexThemeController.setMode(OrvexThemeController.System)
    }
}
