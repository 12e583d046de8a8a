#pragma once

#include <QByteArray>
#include <QString>
#include <pugixml.hpp>

#include <string>
#include <string_view>

// Reading Office XML parts by local names: "w:p", "a:p" and "p" are all "p", and the
// attribute "r:id" matches "id".
namespace AgentXmlWalk {

// Parses one part's bytes, decoded as UTF-8 with malformed sequences replaced. Only the
// five predefined entities and character references are expanded (no document type
// declarations are read). Throws AgentFormatException when the part is not well formed.
void parseXmlPart(const QByteArray &bytes, const QString &part, pugi::xml_document &document);

std::string_view localName(const pugi::xml_node &node);
std::string_view localName(std::string_view qualified);

// The attribute of that local name, or an empty attribute.
pugi::xml_attribute findAttribute(const pugi::xml_node &node, std::string_view local);
std::string_view attribute(const pugi::xml_node &node, std::string_view local);

// The first element of that local name below node, in document order.
pugi::xml_node firstElement(const pugi::xml_node &node, std::string_view local);

// All text and CDATA below node, in document order.
std::string textUtf8(const pugi::xml_node &node);
QString textOf(const pugi::xml_node &node);
// The texts of all "t" elements below node, run together.
QString concatenatedTexts(const pugi::xml_node &node);

// Calls visit for every element below node (not node itself), in document order.
template<typename Visit>
void forEachDescendant(const pugi::xml_node &node, Visit &&visit)
{
    pugi::xml_node current = node.first_child();
    while (current) {
        if (current.type() == pugi::node_element) {
            visit(current);
            if (current.first_child()) {
                current = current.first_child();
                continue;
            }
        }
        while (current && !current.next_sibling() && current != node)
            current = current.parent();
        if (!current || current == node)
            break;
        current = current.next_sibling();
    }
}

} // namespace AgentXmlWalk
