#pragma once

#include <QString>

#include <optional>

// The phone code section's small rules, kept apart from the views so they are checked
// on their own.

// A tree row's size: "1023 B", "1024 KB", "1.5 MB"; there is no unit above MB.
QString mobileCodeFormatBytes(qint64 bytes);

// The left inset of a tree row at this depth.
int mobileCodeRowInset(int depth);

// The folder picker's height on a screen this high, with this much safe-area padding at
// the top and bottom together.
double mobileCodePickerHeight(double screenHeight, double safeAreaPadding, bool isIOS);

// The completion bar's text: while loading the progress line; with a suggestion its
// insertion on one line (line breaks as blanks, tabs as two); else the no-result line.
QString mobileCodeCompletionText(bool loading, const std::optional<QString> &insertText);

// The project bar's title: the root's base name, or the root itself ("/").
QString mobileCodeRootTitle(const QString &rootPath);
