/*
 * Finds images in a tool's output and arguments. Objects from the parsed output, then from the
 * arguments, go through imageFromRecord, and the raw output text goes through imageFromContent.
 * Both pass their candidates to imageFromSource, which tells data URLs, web addresses and bare
 * Base64 apart, and addNew drops repeats. Records come before the raw text, so an image found both
 * ways under the same source keeps the title and type of its record.
 */
#include "agent/artifacts/agent_provider_image_artifact.h"

#include "agent/artifacts/agent_image_bytes.h"
#include "agent/artifacts/agent_provider_record_walk.h"

#include <QRegularExpression>

using Json = nlohmann::ordered_json;
using AgentProviderRecordWalk::firstStringField;
using AgentProviderRecordWalk::stringField;

namespace {

std::optional<QUrl> webAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https" ? std::optional<QUrl>(url) : std::nullopt;
}

// The forms are tried from the most explicit to the least. trusted matters only for web addresses:
// without it the path must end in an image extension, so "/page" is refused and "/a.png" accepted.
std::optional<AgentProviderImageArtifact> imageFromSource(const QString &rawSource, bool trusted, const QString &title,
                                                          const QString &mimeType)
{
    const QString source = rawSource.trimmed();
    if (source.isEmpty())
        return std::nullopt;
    if (source.startsWith(u"data:image/", Qt::CaseInsensitive)) {
        // A data URL that cannot be decoded ends the search here; it is not tried as bare Base64.
        std::optional<AgentImageBytes::DecodedDataImage> decoded = AgentImageBytes::decodeDataImage(source);
        if (!decoded)
            return std::nullopt;
        return AgentProviderImageArtifact{source, title, decoded->mimeType, std::move(decoded->bytes), std::nullopt};
    }
    if (std::optional<QUrl> address = webAddress(source)) {
        static const QRegularExpression imagePath(QStringLiteral(R"(\.(?:png|jpe?g|gif|webp|bmp|svg)$)"),
                                                  QRegularExpression::CaseInsensitiveOption);
        // path() leaves out the query, so "/a.png?w=200" still counts as a PNG path.
        const QString path = address->path();
        if (!trusted && !imagePath.match(path).hasMatch())
            return std::nullopt;
        const QString type = mimeType.isEmpty() ? AgentImageBytes::mimeTypeFromPath(path) : mimeType;
        return AgentProviderImageArtifact{source, title, type, std::nullopt, std::move(address)};
    }
    // Ordinary words can be valid Base64 too, so the decoded bytes must also look like an image.
    std::optional<QByteArray> bytes = AgentImageBytes::decodeBase64(source);
    if (!bytes || !AgentImageBytes::looksLikeImage(*bytes))
        return std::nullopt;
    const QString type = mimeType.isEmpty() ? AgentImageBytes::mimeTypeFromBytes(*bytes) : mimeType;
    return AgentProviderImageArtifact{source, title, type, std::move(bytes), std::nullopt};
}

std::optional<AgentProviderImageArtifact> imageFromRecord(const Json &object)
{
    QString title = firstStringField(object, {"title", "name", "filename"});
    if (title.isEmpty())
        title = QStringLiteral("image");
    const QString mimeType = firstStringField(object, {"mime_type", "mimeType", "media_type"});
    // Address fields are tried before inline data and the first usable value wins, so a record
    // gives at most one image. An unusable value does not stop the search. General keys such as
    // "url" may hold a link to a page, so only the two image and download keys are trusted.
    for (const char *key : {"image_url", "url", "uri", "href", "download_url"}) {
        const QString value = stringField(object, key);
        if (value.isEmpty())
            continue;
        const bool trusted = qstrcmp(key, "image_url") == 0 || qstrcmp(key, "download_url") == 0;
        if (auto image = imageFromSource(value, trusted, title, mimeType))
            return image;
    }
    for (const char *key : {"result", "b64_json", "base64", "image_base64", "data"}) {
        const QString value = stringField(object, key);
        if (value.isEmpty())
            continue;
        if (auto image = imageFromSource(value, true, title, mimeType))
            return image;
    }
    return std::nullopt;
}

std::optional<AgentProviderImageArtifact> imageFromContent(const QString &output)
{
    // The URL may stand inside longer text, such as a Markdown link. The match ends at the first
    // character outside the Base64 alphabets, and only the first URL in the text is used.
    static const QRegularExpression dataUrl(QStringLiteral("data:image/[a-z0-9.+-]+;base64,[a-z0-9+/=_-]+"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString text = output.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QString source;
    if (const QRegularExpressionMatch match = dataUrl.match(text); match.hasMatch()) {
        source = match.captured(0);
    } else {
        static const QRegularExpression whitespace(QStringLiteral(R"(\s)"));
        // Without a data URL the whole text must be one unbroken run of at least 48 characters,
        // which keeps short words and sentences from being decoded.
        if (text.size() < 48 || text.contains(whitespace))
            return std::nullopt;
        source = text;
    }
    return imageFromSource(source, true, QStringLiteral("image"), QString());
}

void addNew(QList<AgentProviderImageArtifact> &images, std::optional<AgentProviderImageArtifact> image)
{
    if (!image)
        return;
    for (const AgentProviderImageArtifact &known : std::as_const(images))
        if (known.source == image->source)
            return;
    images.append(std::move(*image));
}

} // namespace

QList<AgentProviderImageArtifact> agentProviderImageArtifacts(const Json &arguments, const QString &output)
{
    QList<AgentProviderImageArtifact> images;
    const auto collect = [&](const Json &object) { addNew(images, imageFromRecord(object)); };
    if (const std::optional<Json> parsed = AgentProviderRecordWalk::parseOutput(output))
        AgentProviderRecordWalk::walk(*parsed, 0, collect);
    AgentProviderRecordWalk::walk(arguments, 0, collect);
    addNew(images, imageFromContent(output));
    return images;
}
