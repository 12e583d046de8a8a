import QtQuick
import OrvexDeck

// One row of the file tree: indented by depth, a chevron and a folder icon for a folder,
// the file's kind icon for a file. A tap calls onTap; a secondary tap calls onMenu with
// the pointer's position in the window.
WorkbenchHoverable {
    id: row

    // {path, name, isDirectory, depth, expanded}
    property var entry
    property bool selected: false
    property var onMenu: null

    readonly property bool expanded: entry.expanded === true

    // The icon of a file by the lower-cased part of its name from the last dot.
    function fileIcon(name) {
        const dot = name.lastIndexOf(".")
        const ext = dot >= 0 ? name.substring(dot).toLowerCase() : ""
        if ([".dart", ".py", ".js", ".ts", ".tsx", ".jsx", ".cpp", ".cc", ".c", ".h", ".hpp",
             ".rs", ".go", ".java"].indexOf(ext) >= 0)
            return 0xE093 // code
        if ([".json", ".yaml", ".yml", ".toml", ".xml"].indexOf(ext) >= 0)
            return 0xE36A // braces
        if ([".png", ".jpg", ".jpeg", ".webp", ".gif", ".svg"].indexOf(ext) >= 0)
            return 0xE0F6 // image
        return 0xE0CC // file-text
    }

    objectName: "code-entry-" + entry.path
    height: 30
    borderRadius: 0
    pressedScale: 1
    semanticLabel: entry.name
    onSecondaryTapDown: position => { if (typeof row.onMenu === "function") row.onMenu(position) }

    Rectangle {
        anchors.fill: parent
        color: row.selected ? OrvexTheme.colors.selectedFill
             : row.hovered ? OrvexTheme.colors.hover : "transparent"
        Behavior on color {
            ColorAnimation { duration: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(90) }
        }
    }
    Row {
        x: row.entry.depth * 15 + 7
        width: row.width - x - 8
        height: parent.height
        spacing: 0
        Text {
            width: 16
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignHCenter
            text: row.entry.isDirectory ? OrvexIcons.glyph(row.expanded ? 0xE06D : 0xE06F) : ""
            font.family: OrvexIcons.family
            font.pixelSize: 14
            color: OrvexTheme.palette.textTertiary
        }
        Item { width: 3; height: 1 }
        Text {
            objectName: "code-entry-icon"
            property int code: row.entry.isDirectory ? (row.expanded ? 0xE247 : 0xE0D7) : row.fileIcon(row.entry.name)
            width: 16
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignHCenter
            text: OrvexIcons.glyph(code)
            font.family: OrvexIcons.family
            font.pixelSize: 15
            color: row.entry.isDirectory ? OrvexTheme.palette.accent : OrvexTheme.palette.textSecondary
        }
        Item { width: 7; height: 1 }
        Text {
            objectName: "code-entry-name"
            width: parent.width - 42
            anchors.verticalCenter: parent.verticalCenter
            text: row.entry.name
            elide: Text.ElideRight
            maximumLineCount: 1
            font: OrvexTextStyles.style(12.5, row.selected ? Font.Medium : Font.Normal, 0).font
            color: OrvexTheme.palette.textPrimary
        }
    }
}
