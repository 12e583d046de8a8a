import QtQuick
import QtTest
import OrvexDeck

// The application module loads in the QML test runner and its theme is usable.
TestCase {
    name: "ModuleImport"

    function test_theme_tokens_reach_views() {
        compare(OrvexTheme.colors.accent, Qt.color("#F89232"))
        verify(OrvexPageMotion.duration(250) >= 0)
    }
}
