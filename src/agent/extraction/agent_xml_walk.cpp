/*
 * Parses XML parts into a pugixml tree and reads that tree by names stripped of their namespace
 * prefix. parseXmlPart comes first; the lookups then work on nodes of its document and compare
 * names through localName. Nodes and views they return point into that document, so it must
 * outlive them.
 */
#include "agent/extraction/agent_xml_walk.h"

#include "agent/records/agent_format_exception.h"

#include <QByteArrayView>

namespace AgentXmlWalk {

namespace {

// Recurses at the place where a child element stands, so text before, inside and after it keeps
// its order; comments and other node types add nothing.
void appendTexts(const pugi::xml_node &node, std::string &out)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            out += child.value();
        else if (child.type() == pugi::node_element)
            appendTexts(child, out);
    }
}

} // namespace

void parseXmlPart(const QByteArray &bytes, const QString &part, pugi::xml_document &document)
{
    // Valid UTF-8 (nearly always) is parsed as it stands; anything else is repaired first.
    const QByteArray source = QByteArrayView(bytes).isValidUtf8() ? bytes : QString::fromUtf8(bytes).toUtf8();
    // Whitespace-only runs are kept: a run of a single space is text in these documents.
    const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata;
    // The encoding is stated rather than detected, since source is UTF-8 by now. load_buffer
    // copies the bytes, so source may end with this function.
    const pugi::xml_parse_result result = document.load_buffer(source.constData(), size_t(source.size()), options, pugi::encoding_utf8);
    if (!result)
        throw AgentFormatException(QStringLiteral("文档中的 ") + part + QStringLiteral(" 不是格式正确的 XML。"));
}

std::string_view localName(std::string_view qualified)
{
    // With "w:p" the colon is at 1 and substr(2) gives "p"; a name without a colon comes back
    // whole.
    const size_t colon = qualified.rfind(':');
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

std::string_view localName(const pugi::xml_node &node) { return localName(std::string_view(node.name())); }

pugi::xml_attribute findAttribute(const pugi::xml_node &node, std::string_view local)
{
    for (pugi::xml_attribute item = node.first_attribute(); item; item = item.next_attribute()) {
        if (localName(std::string_view(item.name())) == local)
            return item;
    }
    return {};
}

std::string_view attribute(const pugi::xml_node &node, std::string_view local)
{
    const pugi::xml_attribute item = findAttribute(node, local);
    // An absent attribute and one with an empty value both give an empty view; findAttribute tells
    // them apart.
    return item ? std::string_view(item.value()) : std::string_view();
}

pugi::xml_node firstElement(const pugi::xml_node &node, std::string_view local)
{
    pugi::xml_node found;
    // The walk can't be stopped early, so the !found test is what keeps later matches from
    // replacing the first.
    forEachDescendant(node, [&](const pugi::xml_node &element) {
        if (!found && localName(element) == local)
            found = element;
    });
    return found;
}

std::string textUtf8(const pugi::xml_node &node)
{
    std::string out;
    appendTexts(node, out);
    return out;
}

QString textOf(const pugi::xml_node &node)
{
    // The common case, a single text child, needs no intermediate copy.
    const pugi::xml_node child = node.first_child();
    if (child && !child.next_sibling() && (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata))
        return QString::fromUtf8(child.value());
    return QString::fromUtf8(textUtf8(node));
}

QString concatenatedTexts(const pugi::xml_node &node)
{
    QString out;
    forEachDescendant(node, [&](const pugi::xml_node &element) {
        if (localName(element) == "t")
            out += textOf(element);
    });
    return out;
}

} // namespace AgentXmlWalk
