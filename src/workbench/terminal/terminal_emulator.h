#pragma once

#include "workbench/terminal/terminal_cell.h"
#include "workbench/terminal/terminal_key_stroke.h"
#include "workbench/terminal/terminal_scrollback.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QPoint>
#include <QString>

#include <string>
#include <unordered_map>
#include <vector>

struct VTerm;
struct VTermState;

// An xterm-compatible terminal: libvterm interprets the program's output (escape
// sequences, modes, replies, key encoding) and this class keeps the screen it draws.
// libvterm's own screen layer moves every cell of the screen on each scrolled line,
// which holds a stream of short lines to a few MB/s; here the screen is a ring of lines
// and a scroll moves line handles, and the scroll-back is a ring of fixed size.
//
// Lines are addressed by index: the scroll-back first (oldest at 0), then the screen.
// lineNumberOf() turns an index into a number that stays with its line while output
// scrolls (for selections).
class TerminalEmulator : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultScrollbackLines = 10000;

    explicit TerminalEmulator(int rows = 24, int columns = 80, int scrollbackLines = kDefaultScrollbackLines,
                              QObject *parent = nullptr);
    ~TerminalEmulator() override;

    // The program's output, in the order it arrived.
    void write(QStringView text);
    // Bytes may end inside a character; its rest is expected in the next call.
    void writeUtf8(QByteArrayView bytes);
    // Sizes below one are ignored; sizeChanged follows a real change.
    void resize(int rows, int columns);
    // Forgets the lines above the screen (libvterm takes no erase of the scroll-back).
    void clearScrollback();

    // Input from the user, encoded as the program's modes ask; the bytes go out
    // through `input`.
    void send(const TerminalKeyStroke &stroke);
    void sendText(const QString &text);
    // Pasted text, between bracketed-paste markers when the program asked for them.
    void paste(const QString &text);
    // Mouse reports, when the program asked for them (mouseMode() is not zero).
    // Buttons: 1 left, 2 middle, 3 right, 4 and 5 the wheel.
    void sendMouseMove(int row, int column, int modifiers);
    void sendMouseButton(int button, bool pressed, int modifiers);
    void setFocused(bool focused);

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    int historySize() const { return primaryActive() ? scrollback_.size() : 0; }
    int lineCount() const { return historySize() + rows_; }
    const TerminalLine &lineAt(int index) const;
    qint64 lineNumberOf(int index) const { return scrollback_.dropped() + index; }
    int indexOfLineNumber(qint64 number) const { return int(number - scrollback_.dropped()); }
    // Lines moved into the scroll-back so far (a view scrolled back stays on its text).
    qint64 linesScrolledOff() const { return linesScrolledOff_; }

    // The text of a cell: empty for the right half of a wide character, a space for a
    // blank cell.
    QString cellText(const TerminalCell &cell) const;
    // The text from (line, column) up to but not including (toLine, toColumn), line
    // indexes as for lineAt. Trailing blanks of each line are dropped; lines are joined
    // with a line feed unless the first one wrapped into the next.
    QString text(int fromLine, int fromColumn, int toLine, int toColumn) const;

    QPoint cursor() const { return QPoint(cursorColumn_, cursorRow_); } // on the screen
    bool cursorVisible() const { return cursorVisible_; }
    bool altScreen() const { return !primaryActive(); }
    bool reverseScreen() const { return reverseScreen_; }
    int mouseMode() const { return mouseMode_; }
    QString title() const { return title_; }

Q_SIGNALS:
    // Bytes for the program: typed keys, pasted text, replies to its queries.
    void input(const QByteArray &bytes);
    void contentChanged();
    void sizeChanged(int columns, int rows);
    void altScreenChanged(bool active);
    void titleChanged(const QString &title);

private:
    struct Pen {
        quint32 fg = TerminalColor::kDefault;
        quint32 bg = TerminalColor::kDefault;
        quint16 attrs = 0;
    };

    // The screen as a ring of lines: row r is lines[(top + r) % rows]. Looked up for
    // every character written, so without a division (top and row are below rows).
    struct Grid {
        std::vector<TerminalLine> lines;
        int top = 0;
        size_t slotOf(int row) const
        {
            const int slot = top + row;
            return size_t(slot >= int(lines.size()) ? slot - int(lines.size()) : slot);
        }
        TerminalLine &line(int row) { return lines[slotOf(row)]; }
        const TerminalLine &line(int row) const { return lines[slotOf(row)]; }
    };

    friend struct TerminalEmulatorCallbacks;

    bool primaryActive() const { return active_ == &primary_; }
    TerminalCell blankCell() const;
    void eraseCells(int row, int fromColumn, int toColumn, bool selective);
    // Runs for every character of the output: inlined into the library's callback (it
    // is used in terminal_emulator.cpp only).
    Q_ALWAYS_INLINE void putGlyph(const uint32_t *chars, int width, bool isProtected, int row, int column);
    // Overwriting cells [column, end) of a row: the other half of a wide character cut
    // there is blanked.
    Q_NEVER_INLINE void blankCutWideHalves(TerminalCell *cells, int column, int end);
    void scrollRect(int startRow, int endRow, int startColumn, int endColumn, int downward, int rightward);
    void resizeScreen(int rows, int columns, int &cursorRowDelta);
    void resizeGrid(Grid &grid, int newRows, int newColumns, bool withScrollback, int &cursorRowDelta);
    void pushToScrollback(const TerminalLine &line);
    // A character with combining marks (chars holds more than one code point).
    char32_t storedCharacter(const uint32_t *chars);
    void appendCellText(QString &out, const TerminalCell &cell) const;
    void flushInput();

    VTerm *vterm_ = nullptr;
    VTermState *state_ = nullptr;
    int rows_;
    int columns_;
    Grid primary_;
    Grid alternate_;
    Grid *active_ = &primary_;
    TerminalScrollback scrollback_;
    qint64 linesScrolledOff_ = 0;
    Pen pen_;
    int cursorRow_ = 0;
    int cursorColumn_ = 0;
    bool cursorVisible_ = true;
    bool reverseScreen_ = false;
    int mouseMode_ = 0;
    QString title_;
    // The row whose last glyph reached the right margin: a glyph next at the start of
    // the row below continues it.
    int wrapRow_ = -1;
    // Characters with combining marks, stored once each.
    std::vector<std::u32string> clusters_;
    std::unordered_map<std::u32string, char32_t> clusterIndex_;
    QByteArray pendingInput_;
    // The start of a character the last write ended inside.
    QByteArray cutCharacter_;
    bool changed_ = false;
};
