import QtQuick
import QtQuick.Dialogs
import OrvexDeck

// The workbench of one board product: the overview, the flash wizard, the code agent
// and the community firmware workshop in the workbench shell. The hub creates it
// with `host` {product, onExit, heroKey, productCardOpacity, backReveal}. While a flash
// runs neither the navigation, the back button nor the product card does anything.
Item {
    id: screen

    required property var host
    // EmbeddedCatalogSourceHandle; null: the application's own source.
    property var catalogSource: null
    // EmbeddedFlashSetup; null: the production serial service in real time.
    property var flashSetup: null
    property var authApi: null
    property var authToken: null
    property var accountUsername: null
    property var accountEmail: null
    property var onSignOut: null
    // Signed out: the account footer's way to the sign-in screen, or null.
    property var onSignIn: null

    readonly property alias session: session
    readonly property var product: host ? host.product : null
    readonly property Item heroItem: shell.productCardItem

    objectName: "embedded-experience-screen"

    // Leaves to the hub, unless a flash is running.
    function _exit() {
        if (!session.mayLeave())
            return
        if (host && typeof host.onExit === "function")
            host.onExit()
    }

    // Asks for one ".bin" or ".hex" file; done(path) or done(null) when cancelled.
    function _pickLocalFirmwareFile(done) {
        firmwarePicker.done = done
        firmwarePicker.open()
    }

    // Asks for one ".bin" file for the workshop; done(path) or done(null).
    function _pickWorkshopFirmwareFile(done) {
        workshopFirmwarePicker.done = done
        workshopFirmwarePicker.open()
    }

    // Asks for pictures (jpg, jpeg, png, webp); done([paths]) or done(null).
    function _pickLocalImageFiles(done) {
        imagePicker.done = done
        imagePicker.open()
    }

    EmbeddedWorkbenchSession {
        id: session
        product: screen.product
        catalogSource: screen.catalogSource
        flashSetup: screen.flashSetup
    }

    FileDialog {
        id: firmwarePicker
        property var done: null
        title: "选择固件文件"
        nameFilters: ["固件文件 (*.bin *.hex)"]
        fileMode: FileDialog.OpenFile
        currentFolder: OrvexFileDialogs.startFolder
        onAccepted: {
            const callback = done
            done = null
            if (typeof callback === "function")
                callback(EmbeddedBoardsFormat.localFilePath(selectedFile))
        }
        onRejected: {
            const callback = done
            done = null
            if (typeof callback === "function")
                callback(null)
        }
    }

    FileDialog {
        id: workshopFirmwarePicker
        property var done: null
        title: "选择固件文件"
        nameFilters: ["固件文件 (*.bin)"]
        fileMode: FileDialog.OpenFile
        currentFolder: OrvexFileDialogs.startFolder
        onAccepted: {
            const callback = done
            done = null
            if (typeof callback === "function")
                callback(EmbeddedBoardsFormat.localFilePath(selectedFile))
        }
        onRejected: {
            const callback = done
            done = null
            if (typeof callback === "function")
                callback(null)
        }
    }

    FileDialog {
        id: imagePicker
        property var done: null
        title: "选择展示图"
        nameFilters: ["图片 (*.jpg *.jpeg *.png *.webp)"]
        fileMode: FileDialog.OpenFiles
        currentFolder: OrvexFileDialogs.startFolder
        onAccepted: {
            const callback = done
            done = null
            if (typeof callback === "function")
                callback(selectedFiles.map(file => EmbeddedBoardsFormat.localFilePath(file)))
        }
        onRejected: {
            const callback = done
            done = null
            if (typeof callback === "function")
                callback(null)
        }
    }

    Component {
        id: atomMark
        OrvexAtomMark {
            size: 18
        }
    }

    Component {
        id: overviewSection
        EmbeddedOverviewPanel {
            product: screen.product
        }
    }
    Component {
        id: flashSection
        EmbeddedFlashPanel {
            flash: session.flash
            showDriverHint: false
            onPickLocalFirmware: done => screen._pickLocalFirmwareFile(done)
        }
    }

    Component {
        id: agentSection
        EmbeddedAgentPanel {
            session: screen.session
            authToken: screen.authToken
        }
    }

    Component {
        id: workshopSection
        EmbeddedWorkshopPanel {
            session: screen.session
            authApi: screen.authApi
            authToken: screen.authToken
            accountUsername: screen.accountUsername
            onPickFirmwareFile: done => screen._pickWorkshopFirmwareFile(done)
            onPickImageFiles: done => screen._pickLocalImageFiles(done)
        }
    }

    WorkbenchShell {
        id: shell
        anchors.fill: parent
        product: screen.product ? screen.product.presentation : null
        // The hub's flight lands on the card by its key.
        productCardKey: screen.host && typeof screen.host.heroKey === "string" && screen.host.heroKey.length > 0
                        ? screen.host.heroKey
                        : (screen.product ? screen.product.presentation.cardKey : "embedded-sidebar-product")
        productCardOpacity: screen.host && screen.host.productCardOpacity !== undefined ? screen.host.productCardOpacity : 1
        onProductCardTap: () => screen._exit()
        onBack: () => screen._exit()
        backReveal: screen.host && screen.host.backReveal !== undefined ? screen.host.backReveal : null
        sidebarKey: "embedded-workbench-sidebar"
        entries: session.sections.map(entry => ({
            label: entry.label,
            icon: entry.icon,
            iconBuilder: entry.name === "agent" ? atomMark : null,
            key: entry.key,
        }))
        selectedIndex: session.sectionIndex
        onSelect: index => session.chooseSection(session.sections[index].name)
        contentKey: "embedded-" + session.section + "-" + (screen.product ? screen.product.id : "")
        content: session.section === "overview" ? overviewSection
               : session.section === "workshop" ? workshopSection
               : session.section === "agent" ? agentSection : flashSection
        accountName: screen.accountUsername ? screen.accountUsername : "离线模式"
        accountDetail: screen.accountEmail ? screen.accountEmail : "本地账户 · 未登录"
        authApi: screen.authApi
        authToken: screen.authToken
        onSignOut: screen.onSignOut
        onSignIn: screen.onSignIn
        productCardSurface: Component {
            DeviceCardSurface {}
        }
        accountChip: Component {
            AccountChip {}
        }
    }

    // A flash handed over while another section shows (the code agent's or the
    // workshop's) is followed here, over the content's corner.
    EmbeddedAgentFlashCard {
        objectName: "embedded-workbench-flash-card"
        visible: session.flash !== null && session.section !== "flash" && session.flash.hasStage
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 34
        width: 320
        flash: session.flash
    }
}
