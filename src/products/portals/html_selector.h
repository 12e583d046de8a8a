#pragma once

#include <QString>
#include <gumbo.h>

#include <string>
#include <string_view>
#include <vector>

// The CSS selector forms the course catalogue needs, matched on a gumbo tree: compound
// selectors of a tag name, classes, attribute presence ("[name]") and attribute
// substring ("[name*=\"text\"]"), joined by the descendant combinator (a space).
class HtmlSelector {
public:
    // Throws std::invalid_argument for a form outside that set (selectors are constants
    // of the code, so that is a programming error).
    explicit HtmlSelector(std::string_view text);

    bool matches(const GumboNode *node) const;
    // Every element below `scope` (not `scope` itself) that matches, in document order.
    std::vector<const GumboNode *> selectAll(const GumboNode *scope) const;
    // The first such element, or null.
    const GumboNode *selectFirst(const GumboNode *scope) const;
    // The matches of several selectors in one walk of the tree (each list in document
    // order), for selections over a whole page.
    static std::vector<std::vector<const GumboNode *>> selectAll(const GumboNode *scope,
                                                                 const std::vector<const HtmlSelector *> &selectors);

private:
    struct AttributeTest {
        std::string name;
        bool substring = false;
        std::string value;
    };
    struct Compound {
        GumboTag tag = GUMBO_TAG_UNKNOWN;
        bool anyTag = true;
        std::vector<std::string> classes;
        std::vector<AttributeTest> attributes;
    };

    static bool matchesCompound(const Compound &compound, const GumboNode *node);
    // Visits matches in document order until the visitor answers false.
    template<typename Visit>
    bool walk(const GumboNode *scope, Visit &&visit) const;
    template<typename Visit>
    static void walkElements(const GumboNode *scope, Visit &&visit);

    // Outermost first; the last one is the element itself.
    std::vector<Compound> compounds_;
};

// The element's attribute value ("" when it is missing).
std::string_view htmlAttribute(const GumboNode *element, const char *name);

// All text inside the node, runs of whitespace made one space, trimmed.
QString htmlNormalizedText(const GumboNode *node);
