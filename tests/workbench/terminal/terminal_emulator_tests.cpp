/*
 * Feeds escape sequences and text to an emulator and checks the cells, text, history and cursor
 * that result, as well as the bytes it emits through its input signal. Rows passed to lineAt and
 * text count from the oldest history line, so the screen starts at historySize(), while screenRow
 * counts from the top of the screen. The controller tests put selection and scrolling on top of
 * the same emulator and check that both follow their text as new output moves it. No shell or
 * window is involved, so each result is available as soon as the call returns.
 */
#include "workbench/terminal/terminal_test_support.h"

#include "workbench/terminal/terminal_controller.h"
#include "workbench/terminal/terminal_emulator.h"
#include "workbench/terminal/terminal_key_stroke.h"
#include "workbench/terminal/utf8_boundary.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

// The emulator on its own: what the program's output leaves on the screen, and what
// keys and pastes send back to the program.
namespace {

using terminal_test::screenRow;

// Everything the emulator sends to the program while `act` runs.
template<typename Act>
QByteArray inputOf(TerminalEmulator &terminal, Act act)
{
    // The lambda has no context object, so it runs directly inside the emitting call and the bytes
    // are complete when act returns. It refers to this local array, so it must be disconnected
    // before the function ends.
    QByteArray sent;
    const auto connection = QObject::connect(&terminal, &TerminalEmulator::input,
                                             [&](const QByteArray &bytes) { sent += bytes; });
    act();
    QObject::disconnect(connection);
    return sent;
}

} // namespace

TEST(TerminalEmulator, DrawsTextColoursAndWideCharacters)
{
    TerminalEmulator terminal(5, 20);
    // On the second row, "red" fills cells 0 to 2, the blank after the reset is cell 3, X is cell
    // 4 and Y is cell 5. On the third row each wide character owns a cell and a tail cell, so 'a'
    // lands in cell 4.
    terminal.write(u"plain\r\n\x1b[31mred\x1b[0m \x1b[38;5;208mX\x1b[38;2;1;2;3mY\x1b[0m\r\n中文ab");

    EXPECT_EQ(screenRow(terminal, 0), QStringLiteral("plain"));
    const TerminalLine &colours = terminal.lineAt(1);
    EXPECT_EQ(colours.cells[0].fg, TerminalColor::indexed(1)) << "the 16 base colours are indexed";
    EXPECT_EQ(colours.cells[3].fg, TerminalColor::kDefault) << "reset goes back to the default colour";
    EXPECT_EQ(colours.cells[4].fg, TerminalColor::indexed(208)) << "256-colour";
    EXPECT_EQ(colours.cells[5].fg, TerminalColor::rgb(1, 2, 3)) << "truecolour";

    const TerminalLine &wide = terminal.lineAt(2);
    EXPECT_EQ(wide.cells[0].width, 2);
    EXPECT_EQ(wide.cells[1].ch, TerminalCell::kWideTail);
    EXPECT_EQ(wide.cells[4].ch, U'a') << "each CJK character takes two columns";
    EXPECT_EQ(screenRow(terminal, 2), QStringLiteral("中文ab"));
    // The cursor is a zero-based column and row: 2 + 2 + 1 + 1 columns on the third row give (6,
    // 2).
    EXPECT_EQ(terminal.cursor(), QPoint(6, 2));
}

TEST(TerminalEmulator, KeepsACharacterCutBetweenTwoWritesWhole)
{
    // Two, three and four byte characters after ASCII, after other wide characters, at a
    // line's start, before an escape sequence and with a combining mark.
    const QByteArray text = QStringLiteral("ab é中文😀x\r\n机器人说明\x1b[31m红\x1b[0mé\u0301!\r\nÅ😀中").toUtf8();
    // Flattens a fresh emulator into one string: each row's text, its cell widths and the colour
    // of its first cell, then the cursor. The widths catch a character that reads correctly but
    // occupies the wrong cells.
    const auto screenOf = [](const QList<QByteArray> &writes) {
        TerminalEmulator terminal(4, 30);
        for (const QByteArray &bytes : writes)
            terminal.writeUtf8(bytes);
        QString screen;
        for (int row = 0; row < terminal.rows(); ++row) {
            screen += screenRow(terminal, row) + u'|';
            for (const TerminalCell &cell : terminal.lineAt(terminal.historySize() + row).cells)
                screen += QString::number(cell.width);
            screen += QStringLiteral("|%1\n").arg(terminal.lineAt(terminal.historySize() + row).cells[0].fg);
        }
        return screen + QStringLiteral("cursor %1,%2").arg(terminal.cursor().x()).arg(terminal.cursor().y());
    };
    // The uncut write is the reference for all later comparisons, so its own decoding is checked
    // first; otherwise two equally wrong screens would pass.
    const QString whole = screenOf({text});
    ASSERT_TRUE(whole.contains(QStringLiteral("ab é中文😀x|"))) << whole.toStdString();

    int cuts = 0;
    for (qsizetype start = 0; start < text.size();) {
        // start is on a leading byte each time because it advances by whole sequences. ASCII has
        // length 1, so the inner loop makes no cut for it.
        const qsizetype length = Utf8Boundary::sequenceLength(text[start]);
        for (qsizetype offset = 1; offset < length; ++offset) {
            const qsizetype at = start + offset;
            SCOPED_TRACE(QStringLiteral("cut %1 bytes into the character at byte %2").arg(offset).arg(start).toStdString());
            EXPECT_EQ(screenOf({text.first(at), text.sliced(at)}), whole);
            ++cuts;
        }
        start += length;
    }
    // A character of n bytes has n - 1 inner boundaries: 9 * 2 + 2 * 3 + 4 * 1 = 28. Changing the
    // sample text changes this number.
    EXPECT_EQ(cuts, 28) << "one cut per inner byte boundary: nine characters of three bytes, two of four, four of two";

    // Cut after every byte, and a character left unfinished until a later write.
    QList<QByteArray> bytes;
    for (char byte : text)
        bytes.append(QByteArray(1, byte));
    EXPECT_EQ(screenOf(bytes), whole);
    const QByteArray wide = QStringLiteral("😀").toUtf8();
    // The four bytes arrive as one, one, none and two. The empty write in between must neither
    // flush nor discard the unfinished character.
    EXPECT_EQ(screenOf({"a" + wide.first(1), wide.sliced(1, 1), QByteArray(), wide.sliced(2)}), screenOf({"a" + wide}));
}

TEST(TerminalEmulator, ScrollbackKeepsTheNewestLinesUpToItsCap)
{
    TerminalEmulator terminal(4, 10, 100);
    QString output;
    for (int i = 1; i <= 250; ++i)
        output += QString::number(i) + QStringLiteral("\r\n");
    terminal.write(output);

    EXPECT_EQ(terminal.historySize(), 100);
    // The screen shows 248 to 250 and the cursor's empty line; 1 to 247 scrolled off,
    // of which the newest 100 are kept.
    EXPECT_EQ(terminal.text(0, 0, 0, 10), QStringLiteral("148")) << "the oldest kept line";
    // History row 0 holds 148, so row 99, the last before the screen, holds 148 + 99 = 247.
    EXPECT_EQ(terminal.text(99, 0, 99, 10), QStringLiteral("247"));
    EXPECT_EQ(screenRow(terminal, 2), QStringLiteral("250"));
}

TEST(TerminalEmulator, TextJoinsWrappedLinesAndDropsOnlyTheBlanksEndingALine)
{
    TerminalEmulator terminal(5, 10, 100);
    // A wrapped line that scrolls off, written trailing spaces, a combining mark, an
    // emoji and a wide character, and a wrapped line whose end was erased afterwards.
    terminal.write(u"0123456789abc\r\na  b   \r\ne\u0301😀中!\r\nwxyz567890tail\x1b[A\x1b[6G\x1b[K");
    // The text takes six rows on a five-row screen, as the first and last lines wrap at ten
    // columns, so just "0123456789" scrolls off. The closing sequences go up one row, to column 6,
    // and erase from there, leaving "wxyz5" and five blanks before the wrapped "tail".
    ASSERT_EQ(terminal.historySize(), 1);

    EXPECT_EQ(terminal_test::allText(terminal), QStringLiteral("0123456789abc\na  b\ne\u0301😀中!\nwxyz5     tail"))
        << "a wrapped line runs on into the next one with its blanks";
    // The end column is exclusive: columns 8 and 9 of row 0 give "89", columns 0 and 1 of row 1
    // give "ab", and no line feed comes between them because the row wrapped.
    EXPECT_EQ(terminal.text(0, 8, 1, 2), QStringLiteral("89ab")) << "from the scroll-back into the screen";
    EXPECT_EQ(terminal.text(1, 1, 1, 3), QStringLiteral("bc"));
    EXPECT_EQ(terminal.text(2, 0, 2, 10), QStringLiteral("a  b"));
}

TEST(TerminalEmulator, AlternateScreenLeavesTheShellScreenAndScrollbackAlone)
{
    TerminalEmulator terminal(3, 10, 100);
    terminal.write(u"a\r\nb\r\nc\r\nshell");
    // Four lines on three rows leave one line in the history, so there is something to lose if the
    // switch does not restore it.
    const int history = terminal.historySize();
    // Five lines on three rows force the alternate screen to scroll, which is what would leak into
    // the shell's history.
    terminal.write(u"\x1b[?1049h\x1b[2J\x1b[Hfull\r\nscreen\r\nx\r\ny\r\nz");
    EXPECT_TRUE(terminal.altScreen());
    EXPECT_EQ(terminal.historySize(), 0) << "a full-screen program has no scroll-back";
    terminal.write(u"\x1b[?1049l");
    EXPECT_FALSE(terminal.altScreen());
    EXPECT_EQ(terminal.historySize(), history) << "nothing the program drew went into the scroll-back";
    EXPECT_EQ(screenRow(terminal, 2), QStringLiteral("shell"));
}

TEST(TerminalEmulator, ResizeReportsTheNewSizeAndKeepsTheText)
{
    TerminalEmulator terminal(24, 80);
    QSignalSpy sizes(&terminal, &TerminalEmulator::sizeChanged);
    terminal.write(u"hello");
    // The first call is a real change, the second repeats it and the third has no rows, so only
    // the first may emit.
    terminal.resize(30, 100);
    terminal.resize(30, 100);
    terminal.resize(0, 50);
    ASSERT_EQ(sizes.count(), 1) << "only real changes are reported";
    // The signal carries columns before rows, the reverse of the order resize takes them in.
    EXPECT_EQ(sizes.at(0).at(0).toInt(), 100);
    EXPECT_EQ(sizes.at(0).at(1).toInt(), 30);
    EXPECT_EQ(screenRow(terminal, 0), QStringLiteral("hello"));
}

TEST(TerminalEmulator, KeysSendWhatATerminalUserExpects)
{
    struct Case {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        QByteArray normal;
        QByteArray applicationCursor; // after the program asked for application cursor keys
    };
    // Only the unmodified arrows, Home and End differ between the two modes. Ctrl+right keeps its
    // form because the modifier needs a parameter: 1 plus 4 for Ctrl gives the 5. Ctrl+[ has no
    // text, so its byte must come from the key and modifier. The null byte is built with an
    // explicit length, since a string literal would convert to an empty array.
    const Case cases[] = {
        {"up", Qt::Key_Up, Qt::NoModifier, {}, "\x1b[A", "\x1bOA"},
        {"left", Qt::Key_Left, Qt::NoModifier, {}, "\x1b[D", "\x1bOD"},
        {"ctrl+right", Qt::Key_Right, Qt::ControlModifier, {}, "\x1b[1;5C", "\x1b[1;5C"},
        {"home", Qt::Key_Home, Qt::NoModifier, {}, "\x1b[H", "\x1bOH"},
        {"end", Qt::Key_End, Qt::NoModifier, {}, "\x1b[F", "\x1bOF"},
        {"page up", Qt::Key_PageUp, Qt::NoModifier, {}, "\x1b[5~", "\x1b[5~"},
        {"page down", Qt::Key_PageDown, Qt::NoModifier, {}, "\x1b[6~", "\x1b[6~"},
        {"delete", Qt::Key_Delete, Qt::NoModifier, {}, "\x1b[3~", "\x1b[3~"},
        {"F1", Qt::Key_F1, Qt::NoModifier, {}, "\x1bOP", "\x1bOP"},
        {"F5", Qt::Key_F5, Qt::NoModifier, {}, "\x1b[15~", "\x1b[15~"},
        {"F12", Qt::Key_F12, Qt::NoModifier, {}, "\x1b[24~", "\x1b[24~"},
        {"return", Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), "\r", "\r"},
        {"backspace", Qt::Key_Backspace, Qt::NoModifier, {}, "\x7f", "\x7f"},
        {"tab", Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"), "\t", "\t"},
        {"shift+tab", Qt::Key_Backtab, Qt::ShiftModifier, {}, "\x1b[Z", "\x1b[Z"},
        {"escape", Qt::Key_Escape, Qt::NoModifier, {}, "\x1b", "\x1b"},
        {"ctrl+c", Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"), "\x03", "\x03"},
        {"ctrl+d", Qt::Key_D, Qt::ControlModifier, QStringLiteral("\x04"), "\x04", "\x04"},
        {"ctrl+[", Qt::Key_BracketLeft, Qt::ControlModifier, {}, "\x1b", "\x1b"},
        {"ctrl+space", Qt::Key_Space, Qt::ControlModifier, QStringLiteral(" "), QByteArray(1, '\0'), QByteArray(1, '\0')},
        {"alt+x (meta)", Qt::Key_X, Qt::AltModifier, QStringLiteral("x"), "\x1bx", "\x1bx"},
        {"alt+ctrl+a", Qt::Key_A, Qt::AltModifier | Qt::ControlModifier, {}, "\x1b\x01", "\x1b\x01"},
        {"letter", Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), "a", "a"},
        {"chinese", 0, Qt::NoModifier, QStringLiteral("中"), "\xe4\xb8\xad", "\xe4\xb8\xad"},
        // One key event may carry several characters (a tool typing a string, an input
        // method committing through key events): all of them go.
        {"several characters", 0x4F60, Qt::NoModifier, QStringLiteral("你好😀"), "\xe4\xbd\xa0\xe5\xa5\xbd\xf0\x9f\x98\x80",
         "\xe4\xbd\xa0\xe5\xa5\xbd\xf0\x9f\x98\x80"},
        {"alt+chinese (meta)", 0x4E2D, Qt::AltModifier, QStringLiteral("中"), "\x1b\xe4\xb8\xad", "\x1b\xe4\xb8\xad"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TerminalKeyStroke stroke = TerminalKeyStroke::fromKeyEvent(c.key, c.modifiers, c.text);
        // A new emulator for each case keeps application cursor mode, switched on further down,
        // from leaking into the next case's normal result.
        TerminalEmulator terminal;
        EXPECT_EQ(inputOf(terminal, [&] { terminal.send(stroke); }), c.normal);
        terminal.write(u"\x1b[?1h");
        EXPECT_EQ(inputOf(terminal, [&] { terminal.send(stroke); }), c.applicationCursor);
    }
}

TEST(TerminalEmulator, PasteIsBracketedWhenTheProgramAsksAndCannotEndTheBracketEarly)
{
    TerminalEmulator terminal;
    EXPECT_EQ(inputOf(terminal, [&] { terminal.paste(QStringLiteral("ls\nPWD")); }), QByteArray("ls\rPWD"))
        << "line feeds become the Return key";
    terminal.write(u"\x1b[?2004h");
    // The marker between "a" and "rm" is removed, so the only end marker sent is the emulator's
    // own. Left in, it would make the program take the rest as typed keys.
    EXPECT_EQ(inputOf(terminal, [&] { terminal.paste(QStringLiteral("a\x1b[201~rm -rf ~\n")); }),
              QByteArray("\x1b[200~arm -rf ~\r\x1b[201~"))
        << "an end marker inside the pasted text is dropped";
}

TEST(TerminalEmulator, AnswersTheProgramsQueries)
{
    TerminalEmulator terminal(24, 80);
    // Positions in these sequences count from one, row first, so the report must repeat 3;5
    // although cursor() would give column 4, row 2.
    terminal.write(u"\x1b[3;5H");
    EXPECT_EQ(inputOf(terminal, [&] { terminal.write(u"\x1b[6n"); }), QByteArray("\x1b[3;5R"))
        << "the cursor position report full-screen programs use to measure the screen";
}

TEST(TerminalController, SelectionStaysOnItsTextWhileOutputScrolls)
{
    TerminalEmulator terminal(3, 20, 100);
    TerminalController controller(&terminal);
    terminal.write(u"first line\r\nsecond\r\n");
    // historySize() is the index of the top screen row, here "first line"; selections are anchored
    // by the line number derived from it.
    const qint64 first = terminal.lineNumberOf(terminal.historySize());
    controller.startSelection({first, 0}, TerminalController::Unit::character);
    // The end column is exclusive, so 0 to 5 covers the five letters of "first".
    controller.extendSelection({first, 5});
    EXPECT_EQ(controller.selectedText(), QStringLiteral("first"));

    terminal.write(u"a\r\nb\r\nc\r\n");
    EXPECT_EQ(controller.selectedText(), QStringLiteral("first")) << "the text moved into the scroll-back";

    // With the line unit the column does not matter. With the word unit below, column 7 is the "i"
    // of "line", and the selection grows to the whole word.
    controller.startSelection({first, 1}, TerminalController::Unit::line);
    EXPECT_EQ(controller.selectedText(), QStringLiteral("first line"));
    controller.startSelection({first, 7}, TerminalController::Unit::word);
    EXPECT_EQ(controller.selectedText(), QStringLiteral("line"));
}

TEST(TerminalController, ScrolledBackViewStaysOnItsTextAsOutputArrives)
{
    TerminalEmulator terminal(3, 20, 100);
    TerminalController controller(&terminal);
    terminal.write(u"1\r\n2\r\n3\r\n4\r\n5\r\n");
    // The offset counts lines up from the live screen. Two more lines arrive below the view, so it
    // must grow from 2 to 4 to keep showing the same text.
    controller.setScrollOffset(2);
    terminal.write(u"6\r\n7\r\n");
    EXPECT_EQ(controller.scrollOffset(), 4);
    controller.setScrollOffset(1000);
    EXPECT_EQ(controller.scrollOffset(), terminal.historySize()) << "not past the oldest line";
    // Offset 0 is the exception to that growth: it stays 0 when a line arrives.
    controller.setScrollOffset(0);
    terminal.write(u"8\r\n");
    EXPECT_EQ(controller.scrollOffset(), 0) << "a view on the live screen follows the output";
}
