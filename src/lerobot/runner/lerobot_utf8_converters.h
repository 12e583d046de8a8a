#pragma once

#include <QStringDecoder>
#include <QStringEncoder>

// The stateful UTF-8 converters of one output stream, telling where they stand: bytes a
// child wrote can be kept as they are only when no character was left half-way.
class LeRobotUtf8Decoder : public QStringDecoder {
public:
    LeRobotUtf8Decoder() : QStringDecoder(QStringDecoder::Utf8) {}

    // No part of a character waits for the next bytes.
    bool betweenCharacters() const { return state.remainingChars == 0; }
    // How many undecodable sequences became U+FFFD so far.
    qsizetype replacements() const { return state.invalidChars; }
};

class LeRobotUtf8Encoder : public QStringEncoder {
public:
    LeRobotUtf8Encoder() : QStringEncoder(QStringEncoder::Utf8) {}

    // No first half of a surrogate pair waits for its second.
    bool betweenCharacters() const { return state.remainingChars == 0; }
};
