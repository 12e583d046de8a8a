import QtQuick
import QtTest
import OrvexDeck
import OrvexDeckTest

// The previews of non-text documents over a workspace on the fake SFTP: the notice for
// a file without bytes, PDF paging, the failure texts, Office text, and images.
TestCase {
    id: testCase
    name: "CodeFilePreview"
    when: windowShown

    property var downloads: []

    CodeViewsRig { id: rig }

    Window {
        id: window
        width: 900
        height: 700
        visible: true
        CodeFilePreview {
            id: preview
            anchors.fill: parent
            session: rig.session
            downloadHandler: (path, name) => testCase.downloads.push(name)
        }
    }

    function initTestCase() {
        tryVerify(() => rig.ready, 10000)
    }

    function show(path, knownSize) {
        rig.openFile(path, knownSize === undefined ? -1 : knownSize)
        tryVerify(() => rig.hasDocument(path), 10000)
        preview.path = path
    }

    function test_image_without_bytes_shows_the_unsupported_notice() {
        // Said to be 30 MB: the workspace keeps no bytes, so no image is shown.
        show(rig.putPng("photo.png", 8, 8), 30 * 1024 * 1024)
        compare(preview.view, "unsupported")
        const name = findChild(preview, "code-unsupported-name")
        compare(name.text, "photo.png")
        verify(findChild(preview, "code-unsupported-message").text.endsWith(" 下载后会保留设备上的原文件，可使用系统应用打开。"))
        compare(findChild(preview, "code-unsupported-icon").iconName, "file")
        downloads = []
        mouseClick(findChild(preview, "code-preview-download"))
        compare(downloads, ["photo.png"])
    }

    function test_pdf_pages() {
        show(rig.putPdf("one.pdf", 1))
        tryVerify(() => findChild(preview, "code-pdf-page-label") && findChild(preview, "code-pdf-page-label").visible, 10000)
        compare(findChild(preview, "code-pdf-page-label").text, "1 / 1")
        verify(!findChild(preview, "code-pdf-previous").enabled)
        verify(!findChild(preview, "code-pdf-next").enabled)

        show(rig.putPdf("ten.pdf", 10))
        tryVerify(() => findChild(preview, "code-pdf-page-label") && findChild(preview, "code-pdf-page-label").text === "1 / 10", 10000)
        const image = findChild(preview, "code-pdf-page-image")
        tryVerify(() => image.sourceWidth > 0, 10000)
        // The area is 900 wide at ratio 1: the page is rendered 900 px wide and fitted.
        compare(image.sourceWidth, 900)
        verify(image.height <= findChild(preview, "code-pdf-page-area").height + 0.5)
        mouseClick(findChild(preview, "code-pdf-next"))
        mouseClick(findChild(preview, "code-pdf-next"))
        compare(findChild(preview, "code-pdf-page-label").text, "3 / 10")
        verify(findChild(preview, "code-pdf-previous").enabled)
        tryVerify(() => findChild(preview, "code-pdf-page-image").sourceWidth === 900, 10000)
    }

    function test_pdf_failures_keep_the_download_action_data() {
        return [
            { tag: "encrypted", make: () => rig.putEncryptedPdf("locked.pdf"),
              text: "PDF 已加密，请下载后使用能够输入密码的应用打开。" },
            { tag: "broken", make: () => rig.put("broken.pdf", "%PDF-1.4 nothing else"),
              text: "PDF 无法读取：文件格式无效或已损坏。" },
        ]
    }
    function test_pdf_failures_keep_the_download_action(data) {
        show(data.make())
        tryVerify(() => findChild(preview, "code-preview-error-message") && findChild(preview, "code-preview-error-message").visible, 10000)
        compare(findChild(preview, "code-preview-error-message").text, data.text)
        verify(findChild(preview, "code-preview-download").visible)
    }

    function test_office_text() {
        show(rig.putDocx("notes.docx", "设备说明第一段"))
        tryVerify(() => findChild(preview, "code-office-text") && findChild(preview, "code-office-text").text.length > 0, 10000)
        verify(findChild(preview, "code-office-text").text.indexOf("设备说明第一段") >= 0)
        compare(findChild(preview, "code-office-icon").iconName, "document")
        verify(findChild(preview, "code-office-size").text.endsWith(" B") || findChild(preview, "code-office-size").text.endsWith(" KB"))
    }

    function test_images_and_their_failures() {
        show(rig.putPng("wide.png", 400, 100))
        tryVerify(() => findChild(preview, "code-preview-image") && findChild(preview, "code-preview-image").sourceWidth === 400, 10000)
        const picture = findChild(preview, "code-preview-image")
        // Fitted: scaled up to the frame's width, proportions kept.
        compare(picture.width, 900)
        compare(picture.height, 225)

        show(rig.put("bad.png", "not an image"))
        tryVerify(() => findChild(preview, "code-preview-error-message") && findChild(preview, "code-preview-error-message").visible, 10000)
        compare(findChild(preview, "code-preview-error-message").text, "图片无法解码，文件可能损坏或使用了不支持的编码。")

        show(rig.put("bad.svg", "<svg"))
        tryVerify(() => findChild(preview, "code-preview-error-message") && findChild(preview, "code-preview-error-message").visible, 10000)
        compare(findChild(preview, "code-preview-error-message").text, "SVG 无法解析，文件可能损坏或包含不支持的内容。")

        show(rig.put("good.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'><rect width='20' height='10' fill='red'/></svg>"))
        tryVerify(() => findChild(preview, "code-preview-image") && findChild(preview, "code-preview-image").sourceWidth === 2048, 10000)
        compare(findChild(preview, "code-preview-image").sourceHeight, 1024)
    }
}
