#pragma once

#include <QByteArrayView>
#include <QStringView>

#include <span>

// Whether the text holds any of the needles, in one pass over it. Needles of three code
// units or more are looked for a vector's worth of positions at a time (AVX2 where the
// processor has it); a search for one character stops at every common letter of a
// training log, and searching for each needle alone reads the text once per needle.
bool leRobotTextContainsAny(QStringView text, std::span<const QStringView> needles);
// The same over UTF-8 bytes.
bool leRobotTextContainsAny(QByteArrayView bytes, std::span<const QByteArrayView> needles);
