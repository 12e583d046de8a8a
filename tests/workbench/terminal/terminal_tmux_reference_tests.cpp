/*
 * Replays each recorded byte file in a real tmux pane and in TerminalEmulator, and reduces both
 * results to a Screen so that they compare with ==. On the tmux side, screenAfter starts a server,
 * waits until the file has been printed, captures the pane and has parseCapture turn the text and
 * its SGR codes into rows and flags. On the other side, emulatorScreen reads the cells directly.
 * The two reductions must trim blanks and count characters alike, or a difference between them
 * would look like a terminal fault.
 */
#include "workbench/terminal/terminal_test_support.h"

#include "workbench/terminal/terminal_emulator.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <variant>

// What bash's line editor leaves on the screen while Chinese lines are typed, pasted,
// edited and recalled, cell for cell against tmux fed the same bytes. The sessions were
// recorded from bash by readline_sessions/record_readline_sessions.py.
namespace {

constexpr int kRows = 24;
constexpr int kColumns = 80;

// One screen as text rows (trailing blanks dropped, the right half of a wide character
// left out), which characters are shown in reverse video, row by row, and the cursor.
struct Screen {
    QStringList rows;
    // Runs parallel to rows, with one flag per character instead of per column or UTF-16 unit:
    // "a你" covers three columns but has two flags.
    QList<QList<bool>> reverse;
    QPoint cursor;
};

std::string describe(const Screen &screen)
{
    std::string text;
    for (int row = 0; row < screen.rows.size(); ++row) {
        QString marks;
        for (bool on : screen.reverse.value(row))
            marks += on ? u'^' : u' ';
        if (screen.rows[row].isEmpty())
            continue;
        // The three blanks before %3 match the two-digit row number and its bar, so the marks
        // start under the first character. Text and marks go in through one arg call, so a "%3" on
        // the screen is not taken for a placeholder.
        text += QStringLiteral("%1|%2|\n   %3\n").arg(row, 2).arg(screen.rows[row], marks.trimmed().isEmpty() ? QString() : marks).toStdString();
    }
    return text + QStringLiteral("cursor %1,%2").arg(screen.cursor.x()).arg(screen.cursor.y()).toStdString();
}

Screen emulatorScreen(const TerminalEmulator &terminal)
{
    Screen screen;
    for (int row = 0; row < terminal.rows(); ++row) {
        // Line numbers start in the scrolled-off history, so the screen's top row is at
        // historySize().
        const TerminalLine &line = terminal.lineAt(terminal.historySize() + row);
        QString text;
        QList<bool> reverse;
        for (const TerminalCell &cell : line.cells) {
            if (cell.ch == TerminalCell::kWideTail)
                continue;
            text += terminal.cellText(cell);
            reverse.append(cell.attrs & TerminalAttr::kReverse);
        }
        // A reversed blank is visible and stays; only plain ones at the end go. The loop in
        // parseCapture must follow the same rule.
        while (text.endsWith(u' ') && !reverse.isEmpty() && !reverse.last()) {
            text.chop(1);
            reverse.removeLast();
        }
        screen.rows.append(text);
        screen.reverse.append(reverse);
    }
    screen.cursor = terminal.cursor();
    return screen;
}

// tmux on a server of its own, one pane of the same size whose program copies the
// recorded bytes to it unchanged (no output processing on its pseudo-terminal).
class TmuxReference {
public:
    TmuxReference() : socket_(dir_.filePath(QStringLiteral("tmux.socket"))) {}
    // Runs before dir_ is destroyed, while the socket still exists. Without it the pane's sleep
    // would keep the server alive for up to ten minutes.
    ~TmuxReference() { run({QStringLiteral("kill-server")}); }

    // The screen the pane shows after the whole file; an error text when tmux failed.
    std::variant<Screen, QString> screenAfter(const QString &file)
    {
        // With output processing left on, a bare line feed would become CR LF and move the cursor.
        // The signal on "fed" is sent once cat has ended, and the sleep keeps the pane open, since
        // a finished program would close it before the capture.
        const QString feed = QStringLiteral("stty raw -echo -opost; cat %1; tmux -S %2 wait-for -S fed; exec sleep 600")
                                 .arg(shellQuoted(file), shellQuoted(socket_));
        QString output;
        if (!run({QStringLiteral("new-session"), QStringLiteral("-d"), QStringLiteral("-s"), QStringLiteral("ref"),
                  QStringLiteral("-x"), QString::number(kColumns), QStringLiteral("-y"), QString::number(kRows), feed},
                 &output))
            return QStringLiteral("tmux new-session: ") + output;
        // Blocks until the pane's command signals; the time limit in run turns a hang into an
        // error text.
        if (!run({QStringLiteral("wait-for"), QStringLiteral("fed")}, &output))
            return QStringLiteral("tmux wait-for: ") + output;
        QString captured;
        // With no line range given, only the visible screen is captured, not the history, which
        // matches emulatorScreen.
        if (!run({QStringLiteral("capture-pane"), QStringLiteral("-p"), QStringLiteral("-e"), QStringLiteral("-t"),
                  QStringLiteral("ref")},
                 &captured))
            return QStringLiteral("tmux capture-pane: ") + captured;
        QString cursor;
        if (!run({QStringLiteral("display-message"), QStringLiteral("-p"), QStringLiteral("-t"), QStringLiteral("ref"),
                  QStringLiteral("#{cursor_x} #{cursor_y}")},
                 &cursor))
            return QStringLiteral("tmux display-message: ") + cursor;
        Screen screen = parseCapture(captured);
        const QStringList xy = cursor.trimmed().split(u' ');
        // "5 2" gives column 5, row 2; a missing part counts as 0.
        screen.cursor = QPoint(xy.value(0).toInt(), xy.value(1).toInt());
        return screen;
    }

private:
    // For paths placed in the pane's shell command: it's becomes 'it'\''s'.
    static QString shellQuoted(const QString &text)
    {
        QString quoted = text;
        quoted.replace(u'\'', QStringLiteral("'\\''"));
        return u'\'' + quoted + u'\'';
    }

    // True only for a normal exit with code 0 within 20 seconds. The output is filled in on
    // failure too and includes standard error, which screenAfter uses as its error text.
    bool run(const QStringList &arguments, QString *output = nullptr)
    {
        QProcess tmux;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // tmux measures characters by the locale's widths.
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        environment.remove(QStringLiteral("TMUX"));
        tmux.setProcessEnvironment(environment);
        tmux.setProcessChannelMode(QProcess::MergedChannels);
        // An empty configuration and a private socket keep the user's settings and running
        // sessions out of the result.
        tmux.start(QStringLiteral("tmux"), QStringList{QStringLiteral("-u"), QStringLiteral("-f"),
                                                       QStringLiteral("/dev/null"), QStringLiteral("-S"), socket_} +
                                               arguments);
        const bool done = tmux.waitForFinished(20000);
        if (output)
            *output = QString::fromUtf8(tmux.readAll());
        return done && tmux.exitStatus() == QProcess::NormalExit && tmux.exitCode() == 0;
    }

    // capture-pane -e: each row's text with SGR sequences where the attributes change.
    static Screen parseCapture(const QString &captured)
    {
        Screen screen;
        QStringList lines = captured.split(u'\n');
        // The final newline leaves one empty piece after the split. Only that one is dropped, so
        // blank screen rows survive.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        for (const QString &line : lines) {
            QString text;
            QList<bool> reverse;
            bool on = false;
            for (qsizetype i = 0; i < line.size(); ++i) {
                if (line[i] == u'\x1b' && i + 1 < line.size() && line[i + 1] == u'[') {
                    qsizetype end = i + 2;
                    while (end < line.size() && !line[end].isLetter())
                        ++end;
                    if (end < line.size() && line[end] == u'm') {
                        // Parameters apply from left to right, so "0;7" ends in reverse; the empty
                        // one in a bare ESC[m resets like 0.
                        const QStringList parameters = line.mid(i + 2, end - i - 2).split(u';');
                        for (const QString &parameter : parameters) {
                            if (parameter.isEmpty() || parameter == u"0" || parameter == u"27")
                                on = false;
                            else if (parameter == u"7")
                                on = true;
                        }
                    }
                    // Stops on the final letter, which the loop's own increment then passes;
                    // sequences other than SGR are skipped without effect.
                    i = end;
                    continue;
                }
                text += line[i];
                // A surrogate pair is two units but one character, so its second half adds no
                // flag.
                if (!line[i].isLowSurrogate())
                    reverse.append(on);
            }
            while (text.endsWith(u' ') && !reverse.isEmpty() && !reverse.last()) {
                text.chop(1);
                reverse.removeLast();
            }
            screen.rows.append(text);
            screen.reverse.append(reverse);
        }
        // emulatorScreen returns an entry for every row, so a shorter capture needs empty ones for
        // the lists to be equal.
        while (screen.rows.size() < kRows) {
            screen.rows.append(QString());
            screen.reverse.append(QList<bool>());
        }
        return screen;
    }

    // Must stay declared before socket_, whose path is built from it during construction.
    QTemporaryDir dir_;
    QString socket_;
};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(TerminalAgainstTmux, ReadlineSessionsLeaveTheSameCells)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("tmux")).isEmpty()) << "tmux is in tools/packages.txt";
    const QDir sessions(QStringLiteral(ORVEX_READLINE_SESSIONS_DIR));
    const QStringList files = sessions.entryList({QStringLiteral("*.out")}, QDir::Files, QDir::Name);
    // A wrong or empty directory would otherwise pass with nothing compared.
    ASSERT_GE(files.size(), 5) << sessions.path().toStdString();
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        const QString path = sessions.filePath(name);
        const QByteArray bytes = readAll(path);
        // Catches an unreadable file as well, for which readAll returns nothing. The loop below
        // also relies on it: a piece size of 0 would never advance.
        ASSERT_FALSE(bytes.isEmpty());

        // A new server for each file, so no screen content or earlier "fed" signal carries over.
        TmuxReference tmux;
        const auto reference = tmux.screenAfter(path);
        ASSERT_TRUE(std::holds_alternative<Screen>(reference)) << std::get<QString>(reference).toStdString();
        const Screen &expected = std::get<Screen>(reference);

        // Whole, and in the small pieces a slow link delivers (characters cut anywhere).
        for (const qsizetype piece : {bytes.size(), qsizetype(5)}) {
            SCOPED_TRACE(piece);
            TerminalEmulator terminal(kRows, kColumns);
            // Twelve bytes in pieces of 5 arrive as 5, 5 and 2. Chinese characters take three
            // bytes in UTF-8, so the emulator has to keep a partial one between calls.
            for (qsizetype at = 0; at < bytes.size(); at += piece)
                terminal.writeUtf8(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)));
            const Screen shown = emulatorScreen(terminal);
            EXPECT_EQ(shown.rows, expected.rows) << "ours:\n" << describe(shown) << "\ntmux:\n" << describe(expected);
            EXPECT_EQ(shown.reverse, expected.reverse) << "ours:\n" << describe(shown) << "\ntmux:\n" << describe(expected);
            EXPECT_EQ(shown.cursor, expected.cursor);
        }
    }
}
