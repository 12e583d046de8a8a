#pragma once

#include <QString>

// The short size text of a preview header: B, then KB, then MB (no larger unit), one
// decimal below 10.
QString codePreviewBytesText(qint64 bytes);

// The icon meanings of the previews; the views map them to glyphs.
// For a file that cannot be previewed, told from the lower-cased whole path's ending:
// "archive", "document", "spreadsheet", "presentation", "audio" or "file".
QString codeUnsupportedIconName(const QString &path);
// For an Office file: "spreadsheet" (.xlsx), "presentation" (.pptx), else "document".
QString codeOfficeIconName(const QString &fileName);
