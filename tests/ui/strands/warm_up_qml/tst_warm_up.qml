import QtQuick
import QtTest
import OrvexDeck

// Runs with the test-runner marker set to a value other than "true", so the warm-up
// is allowed to draw.
Item {
    id: root

    // The host's window before its reveal: shown, but fully transparent.
    Window {
        id: hostWindow
        width: 640
        height: 240
        visible: true
        opacity: 0

        OrvexStartupWarmUp {
            id: warmUp
            property int drawings: 0
            onDrawingChanged: if (drawing) drawings += 1
        }
    }

    TestCase {
        name: "StartupWarmUp"
        when: windowShown

        function test_draws_once_after_the_window_is_fully_shown() {
            verify(OrvexStrandsEngine.warmUpAllowed)
            tryCompare(OrvexStrandsEngine, "loaded", true)
            // Loaded, but the window is still transparent: nothing is drawn yet.
            wait(100)
            compare(warmUp.drawings, 0)
            compare(warmUp.width, 0)

            // Partway through the reveal is not yet shown.
            hostWindow.opacity = 0.5
            wait(50)
            compare(warmUp.drawings, 0)

            hostWindow.opacity = 1
            tryCompare(warmUp, "drawings", 1)
            verify(warmUp.width > 0)
            // Three frames of samples, then empty for the rest of the run.
            tryCompare(warmUp, "framesLeft", 0)
            compare(warmUp.width, 0)

            hostWindow.opacity = 0
            hostWindow.opacity = 1
            wait(100)
            compare(warmUp.drawings, 1)
        }
    }
}
