import QtQuick
import OrvexDeck

// The glyph of a file meaning told by the preview models ("archive", "document",
// "spreadsheet", "presentation", "audio", "file").
Text {
    property string iconName: "file"
    property real size: 40

    readonly property var glyphs: ({
        archive: 0xE129,      // package
        document: 0xE0CC,     // file-text
        spreadsheet: 0xE06A,  // bar-chart
        presentation: 0xE11D, // monitor
        audio: 0xE55A,        // audio-lines
        file: 0xE0CF          // files
    })

    text: OrvexIcons.glyph(glyphs[iconName] !== undefined ? glyphs[iconName] : glyphs.file)
    font.family: OrvexIcons.family
    font.pixelSize: size
    color: OrvexTheme.palette.textTertiary
}
