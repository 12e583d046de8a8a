#include "workbench/terminal/terminal_test_support.h"

#include "workbench/terminal/terminal_emulator.h"
#include "workbench/terminal/terminal_output_feeder.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// Output handed to the emulator in slices across event-loop turns ends in the same
// screen as output written at once, however the bytes were split.
namespace {

using terminal_test::allText;

void drainAll(TerminalOutputFeeder &feeder)
{
    while (feeder.backlog() > 0)
        QCoreApplication::processEvents();
}

// Colours, wide and combining characters, a four-byte emoji, cursor moves, an
// alternate-screen round trip and enough lines to scroll.
QByteArray sampleOutput()
{
    QByteArray bytes;
    for (int line = 0; line < 200; ++line) {
        bytes += "\x1b[3" + QByteArray::number(line % 8) + "mline " + QByteArray::number(line) + "\x1b[0m ";
        bytes += QStringLiteral("终端 e\u0301 😀 ").toUtf8();
        if (line % 50 == 0)
            bytes += "\x1b[?1049h\x1b[2J\x1b[5;5Hfull screen\x1b[?1049l";
        bytes += "\r\n";
    }
    return bytes;
}

} // namespace

TEST(TerminalOutputFeeder, SlicedOutputEndsInTheSameScreenAsOutputWrittenAtOnce)
{
    const QByteArray output = sampleOutput();
    TerminalEmulator expected(10, 40, 100);
    expected.writeUtf8(output);

    // Chunk sizes that cut escape sequences and every byte position of the UTF-8
    // characters; a slice of the queue larger than the feeder's own slice.
    for (const qsizetype chunkSize : {qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(5), qsizetype(4099),
                                      TerminalOutputFeeder::kSliceBytes * 3 + 1}) {
        TerminalEmulator terminal(10, 40, 100);
        TerminalOutputFeeder feeder(&terminal);
        for (qsizetype at = 0; at < output.size(); at += chunkSize)
            feeder.append(TerminalOutputFeeder::Stream::output, output.sliced(at, std::min(chunkSize, output.size() - at)));
        drainAll(feeder);
        EXPECT_EQ(allText(terminal), allText(expected)) << "chunks of " << chunkSize;
        EXPECT_EQ(terminal.cursor(), expected.cursor()) << "chunks of " << chunkSize;
        EXPECT_EQ(terminal.linesScrolledOff(), expected.linesScrolledOff()) << "chunks of " << chunkSize;
    }
}

TEST(TerminalOutputFeeder, KeepsEachStreamsCutCharacterApartAndDropsItOnRestart)
{
    TerminalEmulator terminal(3, 20);
    TerminalOutputFeeder feeder(&terminal);
    const QByteArray wide = QStringLiteral("终").toUtf8();

    // Half a character on the output stream, a whole line on the error stream, the rest.
    feeder.append(TerminalOutputFeeder::Stream::output, wide.first(2));
    feeder.append(TerminalOutputFeeder::Stream::errors, "err ");
    feeder.append(TerminalOutputFeeder::Stream::output, wide.sliced(2));
    drainAll(feeder);
    EXPECT_EQ(terminal_test::screenRow(terminal, 0), QStringLiteral("err 终"));

    // A new shell: the old stream's half character never reaches the screen.
    feeder.append(TerminalOutputFeeder::Stream::output, wide.first(1));
    feeder.restartStreams();
    feeder.append(TerminalOutputFeeder::Stream::output, "x");
    drainAll(feeder);
    EXPECT_EQ(terminal_test::screenRow(terminal, 0), QStringLiteral("err 终x"));

    feeder.append(TerminalOutputFeeder::Stream::output, "gone");
    feeder.clear();
    QCoreApplication::processEvents();
    EXPECT_EQ(terminal_test::screenRow(terminal, 0), QStringLiteral("err 终x")) << "cleared output is never shown";
}
