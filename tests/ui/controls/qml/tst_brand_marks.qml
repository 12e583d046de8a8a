import QtQuick
import QtTest
import OrvexDeck

// The painted logo and agent glyph.
TestCase {
    name: "OrvexBrandMarks"
    when: windowShown

    Window {
        id: window
        width: 200
        height: 100
        visible: true

        Row {
            OrvexLogoMark { id: logo; size: 24 }
            OrvexAtomMark { id: atom; color: OrvexTheme.palette.textTertiary }
        }
    }

    SignalSpy { id: atomPaints; target: findChild(atom, "orvex-atom-canvas"); signalName: "painted" }

    function test_logoBoxFollowsItsSize_data() {
        return [ { tag: "24", size: 24, height: 15.36 }, { tag: "64", size: 64, height: 40.96 } ]
    }

    function test_logoBoxFollowsItsSize(data) {
        logo.size = data.size
        compare(logo.width, data.size)
        fuzzyCompare(logo.height, data.height, 1e-9)
    }

    function test_atomRepaintsOnlyWhenItsColourChanges() {
        const canvas = findChild(atom, "orvex-atom-canvas")
        tryVerify(() => canvas.available)
        // Let the first paint settle before counting.
        atom.color = OrvexTheme.palette.textSecondary
        atomPaints.wait()
        wait(50)
        atomPaints.clear()

        atom.color = OrvexTheme.palette.accent
        atomPaints.wait()
        compare(atomPaints.count, 1)
        atom.color = OrvexTheme.palette.accent
        wait(50)
        compare(atomPaints.count, 1, "the same colour does not repaint")
    }
}
