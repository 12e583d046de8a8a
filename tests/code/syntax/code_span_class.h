#pragma once

#include "code/syntax/code_highlighted_spans.h"

#include <QString>

#include <vector>

// The class name of the highlighted span that holds a text offset, or "<missing>" past
// the end.
inline QString codeSpanClassAt(const std::vector<CodeStyledSpan> &spans, qsizetype at)
{
    qsizetype offset = 0;
    for (const CodeStyledSpan &span : spans) {
        if (at >= offset && at < offset + span.text.size())
            return span.className;
        offset += span.text.size();
    }
    return QStringLiteral("<missing>");
}
