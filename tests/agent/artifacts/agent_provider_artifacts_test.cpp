// Images and web results dug out of provider tool output.
#include "agent/artifacts/agent_generated_image_attachments.h"
#include "agent/artifacts/agent_image_bytes.h"
#include "agent/artifacts/agent_provider_image_artifact.h"
#include "agent/artifacts/agent_provider_web_result.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// The length is given because the literal holds zero bytes, where a plain conversion from a C
// string would stop. The 16 bytes are the PNG signature and the start of its first chunk: enough
// to recognise the type, not a picture that could be decoded.
const QByteArray kPng = QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
const QByteArray kJpeg = QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF", 10);
// QByteArrayLiteral takes its size from the literal, so the zero bytes inside are kept.
const QByteArray kGif = QByteArrayLiteral("GIF89a\x01\0\x01\0");
// The leading spaces and the XML declaration keep the svg tag away from the first byte.
const QByteArray kSvg = QByteArrayLiteral("  <?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>");

std::string base64(const QByteArray &bytes) { return bytes.toBase64().toStdString(); }

// Wraps inner in depth objects from the inside out; depth 0 gives inner back. nestedIn(2, x) is
// {"wrap": {"wrap": x}}.
Json nestedIn(int depth, const Json &inner)
{
    // Copied with = because braces around a single Json can turn it into a one-element array.
    Json value = inner;
    for (int i = 0; i < depth; ++i)
        value = Json{{"wrap", value}};
    return value;
}

// One row of input and expected outcome. mimeType, title and hasBytes are compared only when count
// is 1, and an empty title leaves the title unchecked.
struct ImageCase {
    const char *name;
    Json arguments;
    std::string output;
    int count;
    const char *mimeType = "";
    const char *title = "";
    // True expects the image data itself, false a link to it; the test demands exactly one of the
    // two.
    bool hasBytes = true;
};

// Arguments and output are searched as one: a data URL present in both gives a single image.
TEST(AgentProviderImages, Cases)
{
    const std::string png = base64(kPng);
    const std::string dataUrl = "data:image/png;base64," + png;
    // Many rows sit on either side of a rule. A link under image_url or download_url counts
    // without an extension, under url it needs one. Eight wrappers are searched through, nine are
    // not. Output that isn't JSON may be bare Base64 if long enough: 40 bytes encode to 56
    // characters and pass, 35 bytes encode to 48 and fail once cut to 47. In valid JSON a bare
    // string without a key doesn't count. A type hint beats the bytes, so PNG data marked
    // image/webp stays image/webp.
    const ImageCase cases[] = {
        {"Base64 result", Json::object(), Json{{"result", png}}.dump(), 1, "image/png", "image"},
        {"titled result", Json::object(), Json{{"result", png}, {"title", " 猫 "}}.dump(), 1, "image/png", "猫"},
        {"hint wins", Json::object(), Json{{"b64_json", png}, {"mime_type", "image/webp"}}.dump(), 1, "image/webp", "image"},
        {"image_url without extension", Json::object(), Json{{"image_url", "https://cdn.example/abc"}}.dump(), 1, "image/png",
         "image", false},
        {"download_url without extension", Json::object(), Json{{"download_url", "https://cdn.example/file?id=1"}}.dump(), 1,
         "image/png", "image", false},
        {"url without extension", Json::object(), Json{{"url", "https://cdn.example/abc"}}.dump(), 0},
        {"url with upper-case JPG", Json::object(), Json{{"url", "https://cdn.example/a/PHOTO.JPG"}, {"name", "照片"}}.dump(), 1,
         "image/jpeg", "照片", false},
        {"other scheme", Json::object(), Json{{"image_url", "ftp://cdn.example/a.png"}}.dump(), 0},
        {"upper-case data URL", Json::object(), Json{{"data", "DATA:IMAGE/PNG;BASE64," + png}}.dump(), 1, "image/png", "image"},
        {"same data URL twice", Json{{"image", Json{{"url", dataUrl}}}}, Json{{"items", Json::array({Json{{"data", dataUrl}}})}}.dump(),
         1, "image/png"},
        {"nested 8 deep", Json::object(), nestedIn(8, Json{{"result", png}}).dump(), 1, "image/png"},
        {"nested 9 deep", Json::object(), nestedIn(9, Json{{"result", png}}).dump(), 0},
        {"SVG by Base64", Json::object(), Json{{"base64", base64(kSvg)}}.dump(), 1, "image/png"},
        {"not an image", Json::object(), Json{{"result", base64("hello, this is plain text")}}.dump(), 0},
        {"bare string in JSON", Json::object(), Json::array({png}).dump(), 0},
        {"malformed JSON", Json::object(), "{\"result\": \"" + png, 0},
        {"data URL in text", Json::object(), "生成完成：" + dataUrl + " 。", 1, "image/png", "image"},
        {"bare Base64 of 48+", Json::object(), base64(kPng + QByteArray(24, 'x')), 1, "image/png"},
        {"bare Base64 of 47", Json::object(), base64(kPng + QByteArray(19, 'x')).substr(0, 47), 0},
        {"bare Base64 in lines", Json::object(), base64(kPng.left(9)) + "\n" + base64(kPng + QByteArray(30, 'x')), 0},
        {"URL-safe unpadded", Json::object(), Json{{"result", QByteArray(kJpeg + "\xfb\xff").toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString()}}.dump(),
         1, "image/jpeg"},
        {"images in the arguments", Json{{"images", Json::array({Json{{"b64_json", png}}, Json{{"b64_json", base64(kGif)}}})}}, "", 2},
    };
    for (const ImageCase &test : cases) {
        const QList<AgentProviderImageArtifact> images =
            agentProviderImageArtifacts(test.arguments, QString::fromStdString(test.output));
        // Ends the test on a wrong count, because front() below needs an element.
        ASSERT_EQ(images.size(), test.count) << test.name;
        // Rows that expect no image or two are settled by the count alone.
        if (test.count != 1)
            continue;
        const AgentProviderImageArtifact &image = images.front();
        EXPECT_EQ(image.mimeType, QString::fromLatin1(test.mimeType)) << test.name;
        if (*test.title)
            EXPECT_EQ(image.title, QString::fromUtf8(test.title)) << test.name;
        EXPECT_EQ(image.bytes.has_value(), test.hasBytes) << test.name;
        EXPECT_EQ(image.uri.has_value(), !test.hasBytes) << test.name;
        if (image.bytes)
            EXPECT_FALSE(image.bytes->isEmpty()) << test.name;
    }
}

// Calls the byte helpers directly, so a broken rule shows by itself and not just as a wrong count
// in the table above.
TEST(AgentProviderImages, ByteAndBase64Rules)
{
    // White space around and inside the text is skipped: the eight remaining characters give six
    // bytes.
    EXPECT_EQ(AgentImageBytes::decodeBase64(QStringLiteral(" iVBO\nRw0K ")), QByteArray("\x89PNG\r\n", 6));
    // In order: a character after the padding, one outside the alphabet, a lone character (6 bits,
    // less than a byte), and more padding than a group can have.
    for (const char *bad : {"iVBORw0K=A", "iVBORw0*", "a", "iVBORw0K==="})
        EXPECT_FALSE(AgentImageBytes::decodeBase64(QString::fromLatin1(bad))) << bad;
    // A data URL needs an image type, the base64 marker and a payload that isn't empty; each of
    // these four lacks at least one.
    EXPECT_FALSE(AgentImageBytes::decodeDataImage(QStringLiteral("data:,abc")));
    EXPECT_FALSE(AgentImageBytes::decodeDataImage(QStringLiteral("data:image/png,iVBORw0K")));
    EXPECT_FALSE(AgentImageBytes::decodeDataImage(QStringLiteral("data:text/plain;base64,iVBORw0K")));
    EXPECT_FALSE(AgentImageBytes::decodeDataImage(QStringLiteral("data:image/png;base64,")));
    // RIFF is a container shared with audio, so the form name at offset 8 decides: WEBP is an
    // image, WAVE is not.
    EXPECT_TRUE(AgentImageBytes::looksLikeImage(QByteArrayLiteral("RIFF\0\0\0\0WEBPVP8 ")));
    EXPECT_FALSE(AgentImageBytes::looksLikeImage(QByteArrayLiteral("RIFF\0\0\0\0WAVEfmt ")));
    EXPECT_TRUE(AgentImageBytes::looksLikeImage(QByteArrayLiteral("BM")));
    EXPECT_FALSE(AgentImageBytes::looksLikeImage(QByteArray(600, ' ') + "<svg/>"));
    // Type detection looks at offset 8 alone for WEBP; the RIFF mark may be absent.
    EXPECT_EQ(AgentImageBytes::mimeTypeFromBytes(QByteArrayLiteral("\0\0\0\0\0\0\0\0WEBPxx")), QStringLiteral("image/webp"));
    EXPECT_EQ(AgentImageBytes::extensionForMimeType(QStringLiteral("IMAGE/JPG")), QStringLiteral("jpg"));
    // SVG has no extension of its own here and falls back to png, though the next check maps the
    // path suffix to the SVG type. The two mappings are not inverses.
    EXPECT_EQ(AgentImageBytes::extensionForMimeType(QStringLiteral("image/svg+xml")), QStringLiteral("png"));
    EXPECT_EQ(AgentImageBytes::mimeTypeFromPath(QStringLiteral("/a/b.SVG")), QStringLiteral("image/svg+xml"));
}

// A completed tool event whose output is JSON text, the form in which the image search reads it.
AgentProviderToolEvent event(const char *id, const char *name, const Json &output)
{
    AgentProviderToolEvent result;
    result.id = QString::fromLatin1(id);
    result.name = QString::fromLatin1(name);
    result.status = AgentToolStatus::completed;
    result.output = QString::fromStdString(output.dump());
    return result;
}

TEST(AgentGeneratedImages, AtMostTwoAttachmentsWithBytes)
{
    // Three images in one event, one more than the limit, so the GIF has to be dropped.
    const Json three = Json::array({Json{{"result", base64(kPng)}}, Json{{"result", base64(kJpeg)}}, Json{{"result", base64(kGif)}}});
    const QList<AgentAttachment> attachments = agentGeneratedImageAttachments(
        {event("ws_1", "WebSearch", Json{{"result", base64(kPng)}}),
         event("ig_web", "ImageGeneration", Json{{"image_url", "https://cdn.example/generated"}}),
         event("ig_1", "imageGeneration", three)});
    // The WebSearch image is ignored because of the tool's name, and the second event has only a
    // link, so both places go to ig_1. Its name starts in lower case and still matches.
    ASSERT_EQ(attachments.size(), 2);
    EXPECT_EQ(attachments[0].id, QStringLiteral("generated-ig_1-0"));
    EXPECT_EQ(attachments[0].name, QStringLiteral("generated-image-1.png"));
    EXPECT_EQ(attachments[0].mimeType, QStringLiteral("image/png"));
    // Size counts the decoded bytes, 16 here, not the 24 Base64 characters stored.
    EXPECT_EQ(attachments[0].size, kPng.size());
    EXPECT_EQ(attachments[0].kind, AgentAttachmentKind::image);
    EXPECT_EQ(QByteArray::fromBase64(attachments[0].base64Data), kPng);
    EXPECT_EQ(attachments[1].id, QStringLiteral("generated-ig_1-1"));
    EXPECT_EQ(attachments[1].name, QStringLiteral("generated-image-2.jpg"));
    // Each attachment reads back from the stored form.
    EXPECT_EQ(AgentAttachment::fromJson(attachments[1].toJson()), attachments[1]);

    // The same image in two events counts once.
    const QList<AgentAttachment> repeated = agentGeneratedImageAttachments(
        {event("a", "ImageGeneration", Json{{"result", base64(kGif)}}), event("b", "ImageGeneration", Json{{"result", base64(kGif)}})});
    // The events differ in id, so the match rests on the image itself.
    ASSERT_EQ(repeated.size(), 1);
    EXPECT_EQ(repeated[0].name, QStringLiteral("generated-image-1.gif"));
}

// Output entries come first and entries from the arguments after them, each list in its own order.
TEST(AgentProviderWebResults, Cases)
{
    // Key names vary by row: url, link, href or uri for the address, title, name or page_title for
    // the heading. The second row differs from the first only in letter case and is dropped. The
    // ftp row is dropped despite its title, while a row with a title and no address is kept.
    const Json output = Json{
        {"results",
         Json::array({
             Json{{"url", "https://Docs.Example/a"}, {"title", "  Serial\n ports   guide "}},
             Json{{"url", "https://docs.example/A"}, {"title", "duplicate by case"}},
             Json{{"url", "ftp://files.example/x"}, {"title", "ftp"}},
             Json{{"title", "只有标题"}},
             Json{{"link", "http://blog.example/post"}, {"name", "Blog post"}, {"site", " The  Blog "}},
             Json{{"href", "https://bare.example/path"}},
             Json{{"snippet", "no url, no title"}},
         })}};
    const QList<AgentProviderWebResult> results =
        agentProviderWebResults(Json{{"sources", Json::array({Json{{"uri", "https://extra.example/"}, {"page_title", "额外"}}})}},
                                QString::fromStdString(output.dump()));
    // Each row is title, address, site. Runs of white space in titles and sites shrink to one
    // space; a missing title becomes the address, a missing site the lower-case host, or "web"
    // without an address.
    const QList<AgentProviderWebResult> expected{
        {QStringLiteral("Serial ports guide"), QStringLiteral("https://Docs.Example/a"), QStringLiteral("docs.example")},
        {QStringLiteral("只有标题"), QString(), QStringLiteral("web")},
        {QStringLiteral("Blog post"), QStringLiteral("http://blog.example/post"), QStringLiteral("The Blog")},
        {QStringLiteral("https://bare.example/path"), QStringLiteral("https://bare.example/path"), QStringLiteral("bare.example")},
        {QStringLiteral("额外"), QStringLiteral("https://extra.example/"), QStringLiteral("extra.example")},
    };
    EXPECT_EQ(results, expected);
    // Links in plain text are not collected; only JSON is searched.
    EXPECT_TRUE(agentProviderWebResults(Json::object(), QStringLiteral("plain text https://a.example")).isEmpty());
}

} // namespace
