/*
 * Puts image and text combinations on the application clipboard and checks what the reader returns
 * for them. Each row of the case table fills or clears the clipboard, awaits one read, and
 * compares the image and text with the row's expectations. A non-empty image suppresses the text,
 * while an empty one falls back to it.
 */
#include "agent/attachments/system_agent_clipboard_reader.h"

#include "support/await_task.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>

namespace {

void putOnClipboard(const std::optional<QByteArray> &png, const std::optional<QString> &text)
{
    // The clipboard takes ownership of this object in setMimeData, so it is not deleted here.
    auto *data = new QMimeData;
    // An engaged but empty png still advertises the image format, which is how the empty-item rows
    // differ from having no image.
    if (png)
        data->setData(QStringLiteral("image/png"), *png);
    if (text)
        data->setText(*text);
    QGuiApplication::clipboard()->setMimeData(data);
}

} // namespace

// What a paste offers, on the offscreen platform's clipboard.
TEST(SystemAgentClipboardReaderTest, ImageWinsThenText)
{
    SystemAgentClipboardReader reader;
    const QByteArray png("\x89PNG\r\n\x1a\n", 8);
    struct Case {
        const char *label;
        std::optional<QByteArray> png;
        std::optional<QString> text;
        bool image;
        std::optional<QString> expectedText;
    };
    const QList<Case> cases = {
        {"screenshot and text", png, QStringLiteral("说明"), true, std::nullopt},
        {"text only", std::nullopt, QStringLiteral("粘贴的文字"), false, QStringLiteral("粘贴的文字")},
        {"empty image item", QByteArray(), QStringLiteral("备用"), false, QStringLiteral("备用")},
        {"empty image item alone", QByteArray(), std::nullopt, false, std::nullopt},
        {"nothing", std::nullopt, std::nullopt, false, std::nullopt},
    };
    for (const Case &c : cases) {
        // With neither value set, clearing removes whatever the previous row left.
        if (!c.png && !c.text)
            QGuiApplication::clipboard()->clear();
        else
            putOnClipboard(c.png, c.text);
        const AgentClipboardContent content = awaitTask(reader.read());
        EXPECT_EQ(content.image.has_value(), c.image) << c.label;
        EXPECT_EQ(content.text, c.expectedText) << c.label;
        if (content.image) {
            EXPECT_TRUE(content.image->name.startsWith(QStringLiteral("clipboard-"))) << c.label;
            EXPECT_TRUE(content.image->name.endsWith(QStringLiteral(".png"))) << c.label;
            EXPECT_EQ(content.image->bytes, *c.png);
        }
    }
}
