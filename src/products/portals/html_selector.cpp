#include "products/portals/html_selector.h"

#include <cstring>
#include <stdexcept>

namespace {

bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool isElement(const GumboNode *node)
{
    return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

// The child nodes of a document or element, or null.
const GumboVector *childrenOf(const GumboNode *node)
{
    if (node->type == GUMBO_NODE_DOCUMENT)
        return &node->v.document.children;
    return isElement(node) ? &node->v.element.children : nullptr;
}

bool hasClass(std::string_view classes, std::string_view wanted)
{
    std::size_t i = 0;
    while (i < classes.size()) {
        while (i < classes.size() && isAsciiSpace(classes[i]))
            ++i;
        std::size_t end = i;
        while (end < classes.size() && !isAsciiSpace(classes[end]))
            ++end;
        if (classes.substr(i, end - i) == wanted)
            return true;
        i = end;
    }
    return false;
}

void appendText(const GumboNode *node, std::string &out)
{
    switch (node->type) {
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_WHITESPACE:
    case GUMBO_NODE_CDATA:
        out += node->v.text.text;
        break;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE:
    case GUMBO_NODE_DOCUMENT: {
        const GumboVector &children = node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children
                                                                         : node->v.element.children;
        for (unsigned int i = 0; i < children.length; ++i)
            appendText(static_cast<const GumboNode *>(children.data[i]), out);
        break;
    }
    default:
        break;
    }
}

} // namespace

HtmlSelector::HtmlSelector(std::string_view text)
{
    std::size_t i = 0;
    auto fail = [&text] { throw std::invalid_argument("unsupported selector: " + std::string(text)); };
    auto readName = [&] {
        const std::size_t start = i;
        while (i < text.size() && isNameChar(text[i]))
            ++i;
        if (i == start)
            fail();
        return std::string(text.substr(start, i - start));
    };
    while (i < text.size()) {
        while (i < text.size() && isAsciiSpace(text[i]))
            ++i;
        if (i == text.size())
            break;
        Compound compound;
        if (isNameChar(text[i])) {
            const std::string tag = readName();
            compound.tag = gumbo_tag_enum(tag.c_str());
            compound.anyTag = false;
            if (compound.tag == GUMBO_TAG_UNKNOWN)
                fail();
        }
        while (i < text.size() && !isAsciiSpace(text[i])) {
            if (text[i] == '.') {
                ++i;
                compound.classes.push_back(readName());
            } else if (text[i] == '[') {
                ++i;
                AttributeTest test;
                test.name = readName();
                if (i + 1 < text.size() && text[i] == '*' && text[i + 1] == '=') {
                    i += 2;
                    test.substring = true;
                    if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
                        const char quote = text[i++];
                        const std::size_t close = text.find(quote, i);
                        if (close == std::string_view::npos)
                            fail();
                        test.value = std::string(text.substr(i, close - i));
                        i = close + 1;
                    } else {
                        test.value = readName();
                    }
                }
                if (i >= text.size() || text[i] != ']')
                    fail();
                ++i;
                compound.attributes.push_back(std::move(test));
            } else {
                fail();
            }
        }
        compounds_.push_back(std::move(compound));
    }
    if (compounds_.empty())
        fail();
}

bool HtmlSelector::matchesCompound(const Compound &compound, const GumboNode *node)
{
    if (!isElement(node))
        return false;
    const GumboElement &element = node->v.element;
    if (!compound.anyTag && element.tag != compound.tag)
        return false;
    if (!compound.classes.empty()) {
        const GumboAttribute *classAttribute = gumbo_get_attribute(&element.attributes, "class");
        if (!classAttribute)
            return false;
        for (const std::string &wanted : compound.classes)
            if (!hasClass(classAttribute->value, wanted))
                return false;
    }
    for (const AttributeTest &test : compound.attributes) {
        const GumboAttribute *attribute = gumbo_get_attribute(&element.attributes, test.name.c_str());
        if (!attribute)
            return false;
        if (test.substring && (test.value.empty() || !std::strstr(attribute->value, test.value.c_str())))
            return false;
    }
    return true;
}

bool HtmlSelector::matches(const GumboNode *node) const
{
    if (!matchesCompound(compounds_.back(), node))
        return false;
    // The remaining compounds must match ancestors, innermost first; taking the nearest
    // matching ancestor each time is enough for descendant combinators.
    const GumboNode *ancestor = node->parent;
    for (auto it = compounds_.rbegin() + 1; it != compounds_.rend(); ++it) {
        while (ancestor && !matchesCompound(*it, ancestor))
            ancestor = ancestor->parent;
        if (!ancestor)
            return false;
        ancestor = ancestor->parent;
    }
    return true;
}

template<typename Visit>
bool HtmlSelector::walk(const GumboNode *scope, Visit &&visit) const
{
    const GumboVector *children = childrenOf(scope);
    if (!children)
        return true;
    for (unsigned int i = 0; i < children->length; ++i) {
        const auto *child = static_cast<const GumboNode *>(children->data[i]);
        if (!isElement(child))
            continue;
        if (matches(child) && !visit(child))
            return false;
        if (!walk(child, visit))
            return false;
    }
    return true;
}

template<typename Visit>
void HtmlSelector::walkElements(const GumboNode *scope, Visit &&visit)
{
    const GumboVector *children = childrenOf(scope);
    if (!children)
        return;
    for (unsigned int i = 0; i < children->length; ++i) {
        const auto *child = static_cast<const GumboNode *>(children->data[i]);
        if (!isElement(child))
            continue;
        visit(child);
        walkElements(child, visit);
    }
}

std::vector<std::vector<const GumboNode *>> HtmlSelector::selectAll(const GumboNode *scope,
                                                                    const std::vector<const HtmlSelector *> &selectors)
{
    std::vector<std::vector<const GumboNode *>> found(selectors.size());
    walkElements(scope, [&](const GumboNode *node) {
        for (std::size_t i = 0; i < selectors.size(); ++i)
            if (selectors[i]->matches(node))
                found[i].push_back(node);
    });
    return found;
}

std::vector<const GumboNode *> HtmlSelector::selectAll(const GumboNode *scope) const
{
    std::vector<const GumboNode *> found;
    walk(scope, [&found](const GumboNode *node) {
        found.push_back(node);
        return true;
    });
    return found;
}

const GumboNode *HtmlSelector::selectFirst(const GumboNode *scope) const
{
    const GumboNode *first = nullptr;
    walk(scope, [&first](const GumboNode *node) {
        first = node;
        return false;
    });
    return first;
}

std::string_view htmlAttribute(const GumboNode *element, const char *name)
{
    if (!isElement(element))
        return {};
    const GumboAttribute *attribute = gumbo_get_attribute(&element->v.element.attributes, name);
    return attribute ? std::string_view(attribute->value) : std::string_view();
}

QString htmlNormalizedText(const GumboNode *node)
{
    std::string raw;
    appendText(node, raw);
    return QString::fromUtf8(raw).simplified();
}
