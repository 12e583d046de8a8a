/*
 * Turns the bytes a program writes into a grid of cells with scroll-back, and keys, text, mouse
 * and focus events into bytes for the program. libvterm parses the output and calls the functions
 * in TerminalEmulatorCallbacks, which update the active grid, cursor, pen and modes held here.
 * Bytes meant for the program gather in pendingInput_ and leave through flushInput() as one
 * input() signal. Changes to the picture set changed_, so one write ends in at most one
 * contentChanged(). Scrolling moves whole lines where it can, and lines pushed off the top of the
 * primary screen go to the scroll-back.
 */
#include "workbench/terminal/terminal_emulator.h"

#include "workbench/terminal/utf8_boundary.h"

#include <vterm.h>

#include <algorithm>
#include <cstring>

namespace {

// Distinct characters with combining marks kept per terminal; later ones keep only
// their base character.
constexpr size_t kMaxClusters = 65536;

// The default test comes first because libvterm marks a default by a flag on a colour that is also
// indexed or RGB. An indexed colour keeps its index, which leaves the actual shade to whoever
// draws the cell.
quint32 colourOf(const VTermColor &colour, bool foreground)
{
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
        return TerminalColor::kDefault;
    if (VTERM_COLOR_IS_INDEXED(&colour))
        return TerminalColor::indexed(colour.indexed.idx);
    return TerminalColor::rgb(colour.rgb.red, colour.rgb.green, colour.rgb.blue);
}

void setBit(quint16 &attrs, quint16 bit, bool on)
{
    attrs = on ? quint16(attrs | bit) : quint16(attrs & ~bit);
}

} // namespace

// The state layer's callbacks, forwarding to the emulator.
struct TerminalEmulatorCallbacks {
    // user is the emulator the constructor registers. The 1 returned by the callbacks below tells
    // libvterm that the event was handled.
    static TerminalEmulator *self(void *user) { return static_cast<TerminalEmulator *>(user); }

    static int putglyph(VTermGlyphInfo *info, VTermPos pos, void *user)
    {
        self(user)->putGlyph(info->chars, info->width, info->protected_cell, pos.row, pos.col);
        return 1;
    }

    static int movecursor(VTermPos pos, VTermPos, int visible, void *user)
    {
        TerminalEmulator *emulator = self(user);
        // A pending wrap lasts only while the cursor rests on the last column of that row. After
        // any other move, such as a carriage return, the next glyph does not continue the line.
        if (emulator->wrapRow_ >= 0 &&
            (pos.row != emulator->wrapRow_ || pos.col != emulator->columns_ - 1))
            emulator->wrapRow_ = -1;
        emulator->cursorRow_ = pos.row;
        emulator->cursorColumn_ = pos.col;
        emulator->cursorVisible_ = visible;
        emulator->changed_ = true;
        return 1;
    }

    // A positive downward takes cells from rows further down, so the content moves up; a positive
    // rightward moves it left. End row and end column are exclusive.
    static int scrollrect(VTermRect rect, int downward, int rightward, void *user)
    {
        self(user)->scrollRect(rect.start_row, rect.end_row, rect.start_col, rect.end_col, downward, rightward);
        return 1;
    }

    static int erase(VTermRect rect, int selective, void *user)
    {
        TerminalEmulator *emulator = self(user);
        for (int row = rect.start_row; row < rect.end_row; ++row)
            emulator->eraseCells(row, rect.start_col, rect.end_col, selective);
        return 1;
    }

    static int initpen(void *user)
    {
        self(user)->pen_ = TerminalEmulator::Pen{};
        return 1;
    }

    // Changes only the pen; cells pick it up when putGlyph() or blankCell() copies it.
    static int setpenattr(VTermAttr attr, VTermValue *value, void *user)
    {
        TerminalEmulator::Pen &pen = self(user)->pen_;
        switch (attr) {
        case VTERM_ATTR_BOLD:
            setBit(pen.attrs, TerminalAttr::kBold, value->boolean);
            break;
        case VTERM_ATTR_UNDERLINE:
            // The old style bits are cleared first: going from double (2) to single (1) by OR
            // alone would give 3, curly.
            pen.attrs = quint16((pen.attrs & ~TerminalAttr::kUnderlineMask) |
                                ((value->number & 3) << TerminalAttr::kUnderlineShift));
            break;
        case VTERM_ATTR_ITALIC:
            setBit(pen.attrs, TerminalAttr::kItalic, value->boolean);
            break;
        case VTERM_ATTR_BLINK:
            setBit(pen.attrs, TerminalAttr::kBlink, value->boolean);
            break;
        case VTERM_ATTR_REVERSE:
            setBit(pen.attrs, TerminalAttr::kReverse, value->boolean);
            break;
        case VTERM_ATTR_STRIKE:
            setBit(pen.attrs, TerminalAttr::kStrike, value->boolean);
            break;
        case VTERM_ATTR_FOREGROUND:
            pen.fg = colourOf(value->color, true);
            break;
        case VTERM_ATTR_BACKGROUND:
            pen.bg = colourOf(value->color, false);
            break;
        default:
            break;
        }
        return 1;
    }

    static int settermprop(VTermProp prop, VTermValue *value, void *user)
    {
        TerminalEmulator *emulator = self(user);
        switch (prop) {
        case VTERM_PROP_ALTSCREEN: {
            TerminalEmulator::Grid *wanted = value->boolean ? &emulator->alternate_ : &emulator->primary_;
            // A repeat of the current mode is ignored, so altScreenChanged comes only with a real
            // switch. The pending wrap is dropped because its row belongs to the grid being left.
            if (wanted != emulator->active_) {
                emulator->active_ = wanted;
                emulator->wrapRow_ = -1;
                emulator->changed_ = true;
                Q_EMIT emulator->altScreenChanged(value->boolean);
            }
            return 1;
        }
        case VTERM_PROP_CURSORVISIBLE:
            emulator->cursorVisible_ = value->boolean;
            emulator->changed_ = true;
            return 1;
        case VTERM_PROP_REVERSE:
            emulator->reverseScreen_ = value->boolean;
            emulator->changed_ = true;
            return 1;
        case VTERM_PROP_MOUSE:
            emulator->mouseMode_ = value->number;
            return 1;
        case VTERM_PROP_TITLE: {
            const QString title = QString::fromUtf8(value->string ? value->string : "");
            if (title != emulator->title_) {
                emulator->title_ = title;
                Q_EMIT emulator->titleChanged(title);
            }
            return 1;
        }
        default:
            return 1;
        }
    }

    static int bell(void *) { return 1; }

    // Runs inside vterm_set_size(). The row delta tells libvterm how far the text under the cursor
    // moved, so that its own cursor follows.
    static int resize(int rows, int cols, VTermPos *delta, void *user)
    {
        int rowDelta = 0;
        self(user)->resizeScreen(rows, cols, rowDelta);
        delta->row = rowDelta;
        return 1;
    }

    static int setlineinfo(int, const VTermLineInfo *, const VTermLineInfo *, void *) { return 1; }

    // Only queues the bytes; the method that called libvterm runs flushInput() afterwards.
    static void output(const char *bytes, size_t length, void *user)
    {
        self(user)->pendingInput_.append(bytes, qsizetype(length));
    }

    static const VTermStateCallbacks table;
};

// The entries must stand in the order of the fields of VTermStateCallbacks.
const VTermStateCallbacks TerminalEmulatorCallbacks::table = {
    &TerminalEmulatorCallbacks::putglyph,
    &TerminalEmulatorCallbacks::movecursor,
    &TerminalEmulatorCallbacks::scrollrect,
    nullptr, // moverect: scrollrect handles every scroll
    &TerminalEmulatorCallbacks::erase,
    &TerminalEmulatorCallbacks::initpen,
    &TerminalEmulatorCallbacks::setpenattr,
    &TerminalEmulatorCallbacks::settermprop,
    &TerminalEmulatorCallbacks::bell,
    &TerminalEmulatorCallbacks::resize,
    &TerminalEmulatorCallbacks::setlineinfo,
};

// The grids get their cells before libvterm is set up, because the reset already calls back into
// them. Whatever that reset queues or marks as changed is dropped, as no receiver can be connected
// yet.
TerminalEmulator::TerminalEmulator(int rows, int columns, int scrollbackLines, QObject *parent)
    : QObject(parent), rows_(std::max(1, rows)), columns_(std::max(1, columns)), scrollback_(scrollbackLines)
{
    for (Grid *grid : {&primary_, &alternate_}) {
        grid->lines.resize(size_t(rows_));
        for (TerminalLine &line : grid->lines)
            line.cells.assign(size_t(columns_), TerminalCell{});
    }
    vterm_ = vterm_new(rows_, columns_);
    vterm_set_utf8(vterm_, 1);
    vterm_output_set_callback(vterm_, &TerminalEmulatorCallbacks::output, this);
    state_ = vterm_obtain_state(vterm_);
    vterm_state_set_callbacks(state_, &TerminalEmulatorCallbacks::table, this);
    vterm_state_reset(state_, 1);
    pendingInput_.clear();
    changed_ = false;
}

TerminalEmulator::~TerminalEmulator()
{
    vterm_free(vterm_);
}

void TerminalEmulator::write(QStringView text)
{
    if (!text.isEmpty())
        writeUtf8(text.toUtf8());
}

// linesScrolledOff_ stays as it is: it follows lines leaving the screen, not lines still stored.
void TerminalEmulator::clearScrollback()
{
    if (scrollback_.size() == 0)
        return;
    scrollback_.clear();
    Q_EMIT contentChanged();
}

// Feeds program output to libvterm, first completing a character cut by the previous write. 终, for
// example, is E7 BB 88 in UTF-8: if one write ends with E7 BB, both bytes wait in cutCharacter_
// until the next write brings 88.
void TerminalEmulator::writeUtf8(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    // libvterm keeps a character cut at the end of a write only when the write started
    // with it; after other text its start becomes a replacement character. So a cut
    // character is held here and handed over whole.
    if (!cutCharacter_.isEmpty()) {
        const qsizetype needed = Utf8Boundary::sequenceLength(cutCharacter_.front());
        qsizetype taken = 0;
        while (cutCharacter_.size() < needed && taken < bytes.size() && Utf8Boundary::isContinuation(bytes[taken]))
            cutCharacter_.append(bytes[taken++]);
        // Still incomplete with nothing left to read: wait for more. If a byte of another kind
        // came instead, the broken sequence is handed over as it is, so it does not hold up the
        // text behind it.
        if (cutCharacter_.size() < needed && taken == bytes.size())
            return;
        vterm_input_write(vterm_, cutCharacter_.constData(), size_t(cutCharacter_.size()));
        cutCharacter_.clear();
        bytes = bytes.sliced(taken);
    }
    const qsizetype complete = Utf8Boundary::completeLength(bytes);
    if (complete < bytes.size()) {
        cutCharacter_ = bytes.sliced(complete).toByteArray();
        bytes = bytes.first(complete);
    }
    if (!bytes.isEmpty())
        vterm_input_write(vterm_, bytes.data(), size_t(bytes.size()));
    // Replies to queries in the output, such as a cursor position report, go out before views hear
    // of the change.
    flushInput();
    if (changed_) {
        // Cleared before the signal, so that a write made by a receiver raises its own.
        changed_ = false;
        Q_EMIT contentChanged();
    }
}

void TerminalEmulator::resize(int rows, int columns)
{
    if (rows < 1 || columns < 1 || (rows == rows_ && columns == columns_))
        return;
    // Calls back into resizeScreen(), which sets rows_ and columns_; the signals below therefore
    // carry the new size.
    vterm_set_size(vterm_, rows, columns);
    flushInput();
    changed_ = false;
    Q_EMIT sizeChanged(columns_, rows_);
    Q_EMIT contentChanged();
}

// Named keys go through libvterm, which picks the bytes by the modes the program has set; text and
// control codes are queued directly. One flush at the end keeps an Escape and the character after
// it in the same signal.
void TerminalEmulator::send(const TerminalKeyStroke &stroke)
{
    switch (stroke.kind) {
    case TerminalKeyStroke::Kind::key:
        vterm_keyboard_key(vterm_, VTermKey(stroke.key), VTermModifier(stroke.modifiers));
        break;
    case TerminalKeyStroke::Kind::text:
        // Alt is Meta: an Escape before the text. (libvterm's own encoding of a
        // character with Alt keeps only its lowest byte.)
        if (stroke.modifiers & VTERM_MOD_ALT)
            pendingInput_.append('\x1b');
        pendingInput_.append(stroke.text.toUtf8());
        break;
    case TerminalKeyStroke::Kind::control:
        if (stroke.modifiers & VTERM_MOD_ALT)
            pendingInput_.append('\x1b');
        pendingInput_.append(stroke.controlCode);
        break;
    case TerminalKeyStroke::Kind::none:
        break;
    }
    flushInput();
}

// Sends the text as it is, without line-end conversion or paste brackets.
void TerminalEmulator::sendText(const QString &text)
{
    pendingInput_.append(text.toUtf8());
    flushInput();
}

void TerminalEmulator::paste(const QString &text)
{
    if (text.isEmpty())
        return;
    // Line ends become carriage returns, which is what the Return key sends.
    QString normalised = text;
    // The pair goes first: replacing \n alone would turn \r\n into two returns.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    normalised.replace(u'\n', u'\r');
    // An end marker inside the text would let it leave the bracket early.
    normalised.remove(QStringLiteral("\x1b[201~"));
    // libvterm queues the bracket markers through output(), and only if the program has turned
    // bracketed paste on. The text joins the same buffer between the two calls, which keeps the
    // order right.
    vterm_keyboard_start_paste(vterm_);
    pendingInput_.append(normalised.toUtf8());
    vterm_keyboard_end_paste(vterm_);
    flushInput();
}

// The position is a screen row and column, not a line index. libvterm reports a move only in mouse
// modes that ask for it; otherwise nothing is queued and no signal follows.
void TerminalEmulator::sendMouseMove(int row, int column, int modifiers)
{
    vterm_mouse_move(vterm_, row, column, VTermModifier(modifiers));
    flushInput();
}

// Carries no position: libvterm reports the button where the last sendMouseMove() left the
// pointer, so the move has to come first.
void TerminalEmulator::sendMouseButton(int button, bool pressed, int modifiers)
{
    vterm_mouse_button(vterm_, button, pressed, VTermModifier(modifiers));
    flushInput();
}

// libvterm queues a report only if the program has asked for focus events.
void TerminalEmulator::setFocused(bool focused)
{
    if (focused)
        vterm_state_focus_in(state_);
    else
        vterm_state_focus_out(state_);
    flushInput();
}

void TerminalEmulator::flushInput()
{
    if (pendingInput_.isEmpty())
        return;
    // Emptied before the signal, so a receiver that sends more starts a new buffer instead of
    // repeating these bytes.
    const QByteArray bytes = std::move(pendingInput_);
    pendingInput_ = QByteArray();
    Q_EMIT input(bytes);
}

// Indexes run from the oldest scroll-back line to the bottom of the screen. With 100 lines of
// history, 99 is the newest of them and 100 is screen row 0; an index past the end gives the last
// row.
const TerminalLine &TerminalEmulator::lineAt(int index) const
{
    const int history = historySize();
    if (index < history)
        return scrollback_.at(index);
    return active_->line(std::clamp(index - history, 0, rows_ - 1));
}

void TerminalEmulator::appendCellText(QString &out, const TerminalCell &cell) const
{
    const char32_t ch = cell.ch;
    // Tested first, because kWideTail lies above kClusterBase and would otherwise be used as an
    // index into clusters_.
    if (ch == TerminalCell::kWideTail)
        return;
    if (ch == 0) {
        out += u' ';
        return;
    }
    // Most cells hold one character of the basic plane: no string of its own.
    if (ch < 0xD800 || (ch >= 0xE000 && ch < 0x10000)) {
        out += QChar(char16_t(ch));
        return;
    }
    if (ch >= TerminalCell::kClusterBase) {
        const std::u32string &cluster = clusters_[ch - TerminalCell::kClusterBase];
        out += QString::fromUcs4(cluster.data(), qsizetype(cluster.size()));
        return;
    }
    out += QString::fromUcs4(&ch, 1);
}

QString TerminalEmulator::cellText(const TerminalCell &cell) const
{
    QString text;
    appendCellText(text, cell);
    return text;
}

// Collects the cells up to, not including, toColumn on the last line. A wrapped line joins the
// next without a line break and keeps its trailing blanks, since they stand inside the text; other
// lines lose theirs.
QString TerminalEmulator::text(int fromLine, int fromColumn, int toLine, int toColumn) const
{
    QString result;
    fromLine = std::max(0, fromLine);
    toLine = std::min(toLine, lineCount() - 1);
    for (int index = fromLine; index <= toLine; ++index) {
        const TerminalLine &line = lineAt(index);
        const bool continues = line.wrapped && index < toLine;
        const int first = std::max(0, index == fromLine ? fromColumn : 0);
        int last = index == toLine ? std::min<int>(toColumn, int(line.cells.size())) : int(line.cells.size());
        // Past the written part are only blanks, which a line that ends here drops.
        if (!continues)
            last = std::min(last, line.written);
        const qsizetype lineStart = result.size();
        for (int column = first; column < last; ++column)
            appendCellText(result, line.cells[size_t(column)]);
        if (!continues) {
            qsizetype end = result.size();
            // Stops at lineStart, so blanks kept from a wrapped line before this one stay.
            while (end > lineStart && result.at(end - 1) == u' ')
                --end;
            result.truncate(end);
        }
        if (index < toLine && !continues)
            result += u'\n';
    }
    return result;
}

// Erased cells take the pen's colours, which lets a program paint a background by erasing, but not
// attributes such as underline.
TerminalCell TerminalEmulator::blankCell() const
{
    TerminalCell cell;
    cell.fg = pen_.fg;
    cell.bg = pen_.bg;
    return cell;
}

// Blanks the columns up to, not including, toColumn and keeps written an upper bound. On an
// 80-column line with written 30, erasing 10 to 80 in default colours touches 10 to 29 and sets
// written to 10. With a coloured background, 10 to 79 are filled and written becomes 80. A
// selective erase may leave protected cells, so it does not lower written.
void TerminalEmulator::eraseCells(int row, int fromColumn, int toColumn, bool selective)
{
    if (row < 0 || row >= rows_)
        return;
    TerminalLine &line = active_->line(row);
    const TerminalCell blank = blankCell();
    fromColumn = std::max(0, fromColumn);
    toColumn = std::min(toColumn, columns_);
    TerminalCell *cells = line.cells.data();
    const bool defaultBlank = blank.fg == TerminalColor::kDefault && blank.bg == TerminalColor::kDefault;
    // Default blanks past the written part are left as they are.
    const int end = defaultBlank ? std::min(toColumn, line.written) : toColumn;
    if (selective) {
        for (int column = fromColumn; column < end; ++column) {
            if (!(cells[column].attrs & TerminalAttr::kProtected))
                cells[column] = blank;
        }
    } else if (fromColumn < end) {
        std::fill(cells + fromColumn, cells + end, blank);
    }
    if (!defaultBlank)
        line.written = std::max(line.written, toColumn);
    else if (!selective && toColumn >= line.written)
        line.written = std::min(line.written, fromColumn);
    // Half of a wide character left outside the erased range is blanked too.
    if (fromColumn > 0 && fromColumn < columns_ && cells[fromColumn - 1].width == 2 &&
        cells[fromColumn].ch != TerminalCell::kWideTail)
        cells[fromColumn - 1] = blank;
    if (toColumn < columns_ && cells[toColumn].ch == TerminalCell::kWideTail)
        cells[toColumn] = blank;
    if (fromColumn == 0 && toColumn == columns_)
        line.wrapped = false;
    changed_ = true;
}

// Called for a character with at least one combining mark. Each distinct sequence gets one number,
// kClusterBase plus its place in clusters_: the first is 0x80000000, the second 0x80000001.
// Entries must keep their places, as cells on the screen and in the scroll-back refer to them by
// number.
char32_t TerminalEmulator::storedCharacter(const uint32_t *chars)
{
    std::u32string cluster;
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && chars[i]; ++i)
        cluster.push_back(char32_t(chars[i]));
    const auto found = clusterIndex_.find(cluster);
    if (found != clusterIndex_.end())
        return found->second;
    if (clusters_.size() >= kMaxClusters)
        return char32_t(chars[0]);
    const char32_t stored = TerminalCell::kClusterBase + char32_t(clusters_.size());
    clusters_.push_back(cluster);
    clusterIndex_.emplace(std::move(cluster), stored);
    return stored;
}

// Overwriting one half of a wide character makes the other half a blank. With a wide character in
// columns 4 and 5, a write at 5 blanks 4, and a narrow write at 4 has end 5 and blanks 5. Must run
// before the new cell is stored, while the old halves can still be told.
void TerminalEmulator::blankCutWideHalves(TerminalCell *cells, int column, int end)
{
    if (cells[column].ch == TerminalCell::kWideTail && column > 0)
        cells[column - 1] = blankCell();
    if (end < columns_ && cells[end].ch == TerminalCell::kWideTail)
        cells[end] = blankCell();
}

void TerminalEmulator::putGlyph(const uint32_t *chars, int width, bool isProtected, int row, int column)
{
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_)
        return;
    // The previous glyph filled the row above and no cursor move came between, so this one
    // continues that line, and text() will join the two.
    if (wrapRow_ >= 0 && column == 0 && row == wrapRow_ + 1)
        active_->line(wrapRow_).wrapped = true;
    TerminalLine &line = active_->line(row);
    TerminalCell *cells = line.cells.data();
    // A wide glyph with room for one column only is stored as a single cell, so no tail is written
    // outside the row.
    const bool wide = width == 2 && column + 1 < columns_;
    const int end = std::min(column + width, columns_);
    if (cells[column].ch == TerminalCell::kWideTail || (end < columns_ && cells[end].ch == TerminalCell::kWideTail))
        [[unlikely]] blankCutWideHalves(cells, column, end);
    line.written = std::max(line.written, end);

    // Built whole and stored at once.
    TerminalCell cell;
    cell.ch = chars[1] == 0 ? char32_t(chars[0]) : storedCharacter(chars);
    cell.fg = pen_.fg;
    cell.bg = pen_.bg;
    cell.attrs = isProtected ? quint16(pen_.attrs | TerminalAttr::kProtected) : pen_.attrs;
    cell.width = wide ? 2 : 1;
    cells[column] = cell;
    if (wide) {
        // The tail repeats the colours and attributes, so both halves share background and
        // protection.
        cell.ch = TerminalCell::kWideTail;
        cell.width = 1;
        cells[column + 1] = cell;
    }
    // libvterm leaves the cursor on the last column after filling it and wraps only when the next
    // glyph comes; until then the row is remembered here.
    wrapRow_ = column + width >= columns_ ? row : -1;
    changed_ = true;
}

// The count rises with each push, whether or not the scroll-back is full, so a scrolled-back view
// can tell how far its text moved.
void TerminalEmulator::pushToScrollback(const TerminalLine &line)
{
    scrollback_.push(line);
    ++linesScrolledOff_;
}

// Works in one of three ways: if everything leaves the rectangle, it is just erased; full-width
// rows move as whole lines; a part of the width is copied cell by cell. Negative distances move
// content down or right.
void TerminalEmulator::scrollRect(int startRow, int endRow, int startColumn, int endColumn, int downward,
                                  int rightward)
{
    startRow = std::max(0, startRow);
    endRow = std::min(endRow, rows_);
    startColumn = std::max(0, startColumn);
    endColumn = std::min(endColumn, columns_);
    const int height = endRow - startRow;
    const int width = endColumn - startColumn;
    if (height <= 0 || width <= 0 || (downward == 0 && rightward == 0))
        return;
    changed_ = true;
    if (std::abs(downward) >= height || std::abs(rightward) >= width) {
        // Pushes the rows that exist, not the distance: scrolling 5 rows by 8 stores 5 lines.
        if (downward >= height && startRow == 0 && startColumn == 0 && endColumn == columns_ && primaryActive()) {
            for (int row = 0; row < endRow; ++row)
                pushToScrollback(active_->line(row));
        }
        for (int row = startRow; row < endRow; ++row)
            eraseCells(row, startColumn, endColumn, false);
        wrapRow_ = -1;
        return;
    }

    Grid &grid = *active_;
    const bool fullWidth = startColumn == 0 && endColumn == columns_;
    if (fullWidth && rightward == 0) {
        if (downward > 0) {
            // Lines leaving the top of the screen go into the scroll-back.
            if (startRow == 0 && primaryActive()) {
                // Pushed before the lines move, because afterwards these rows hold other text.
                for (int row = 0; row < downward; ++row)
                    pushToScrollback(grid.line(row));
            }
            if (startRow == 0 && endRow == rows_) {
                // The whole screen scrolls by turning the ring of lines. From top 0, one line
                // makes top 1: old row 1 becomes row 0, and the storage of old row 0 turns up as
                // the last row, to be cleared below.
                grid.top = (grid.top + downward) % rows_;
            } else {
                // Swapping sinks the discarded lines to the bottom of the region and reuses their
                // storage: for rows 2 to 6 and one line, old row 2 ends in row 6.
                for (int row = startRow; row < endRow - downward; ++row)
                    std::swap(grid.line(row), grid.line(row + downward));
            }
            for (int row = endRow - downward; row < endRow; ++row) {
                eraseCells(row, 0, columns_, false);
                grid.line(row).wrapped = false;
            }
        } else {
            const int up = -downward;
            if (startRow == 0 && endRow == rows_) {
                grid.top = (grid.top - up + rows_) % rows_;
            } else {
                // Runs from the bottom up, so the discarded lines rise to the top of the region.
                for (int row = endRow - 1; row >= startRow + up; --row)
                    std::swap(grid.line(row), grid.line(row - up));
            }
            for (int row = startRow; row < startRow + up; ++row) {
                eraseCells(row, 0, columns_, false);
                grid.line(row).wrapped = false;
            }
        }
        // The pending wrap moves with its text. A wrap on the bottom row of 24 scrolls first:
        // wrapRow_ goes from 23 to 22, and the glyph then put in row 23 still counts as following
        // it.
        if (wrapRow_ >= startRow && wrapRow_ < endRow) {
            wrapRow_ -= downward;
            if (wrapRow_ < startRow || wrapRow_ >= endRow)
                wrapRow_ = -1;
        }
        return;
    }

    // A part of the width (margins, inserted or deleted characters): cell by cell.
    const auto copyRow = [&](int toRow, int fromRow) {
        const TerminalCell *from = grid.line(fromRow).cells.data();
        TerminalLine &toLine = grid.line(toRow);
        // The copied cells may hold text up to endColumn, so the bound is simply raised to it.
        toLine.written = std::max(toLine.written, endColumn);
        TerminalCell *to = toLine.cells.data();
        // memmove, because source and destination overlap when a row shifts within itself.
        // Deleting 3 characters at column 10 of 80 moves columns 13 to 79 to 10 to 76.
        if (rightward >= 0)
            std::memmove(to + startColumn, from + startColumn + rightward,
                         size_t(width - rightward) * sizeof(TerminalCell));
        else
            std::memmove(to + startColumn - rightward, from + startColumn,
                         size_t(width + rightward) * sizeof(TerminalCell));
    };
    // The order reads each source row before it is overwritten: from the top when content moves
    // up, from the bottom when it moves down.
    if (downward >= 0) {
        for (int row = startRow; row < endRow - downward; ++row)
            copyRow(row, row + downward);
    } else {
        for (int row = endRow - 1; row >= startRow - downward; --row)
            copyRow(row, row + downward);
    }
    if (downward > 0) {
        for (int row = endRow - downward; row < endRow; ++row)
            eraseCells(row, startColumn, endColumn, false);
    } else if (downward < 0) {
        for (int row = startRow; row < startRow - downward; ++row)
            eraseCells(row, startColumn, endColumn, false);
    }
    // Rows that received cells still hold old ones on the side the content moved away from; rows
    // vacated as a whole were erased above.
    const int firstMovedRow = downward > 0 ? startRow : startRow - downward;
    const int lastMovedRow = downward > 0 ? endRow - downward : endRow;
    for (int row = firstMovedRow; row < lastMovedRow; ++row) {
        if (rightward > 0)
            eraseCells(row, endColumn - rightward, endColumn, false);
        else if (rightward < 0)
            eraseCells(row, startColumn, startColumn - rightward, false);
    }
    wrapRow_ = -1;
}

// rows_ and columns_ are set last, because resizeGrid() reads rows_ as the old height. Only the
// grid on display moves the cursor, and the primary grid trades lines with the scroll-back only
// while on display.
void TerminalEmulator::resizeScreen(int rows, int columns, int &cursorRowDelta)
{
    cursorRowDelta = 0;
    int unused = 0;
    resizeGrid(primary_, rows, columns, primaryActive(), primaryActive() ? cursorRowDelta : unused);
    resizeGrid(alternate_, rows, columns, false, primaryActive() ? unused : cursorRowDelta);
    rows_ = rows;
    columns_ = columns;
    wrapRow_ = -1;
}

// Text is not reflowed: lines are cut or padded on the right. Shrinking 24 rows to 20 with the
// cursor in row 21 and blank rows below it drops those 2 rows, then takes 2 off the top;
// cursorRowDelta is -2 and the cursor lands in row 19.
void TerminalEmulator::resizeGrid(Grid &grid, int newRows, int newColumns, bool withScrollback, int &cursorRowDelta)
{
    const int oldRows = rows_;
    const bool active = &grid == active_;
    std::vector<TerminalLine> lines;
    lines.reserve(size_t(oldRows));
    // Taken in screen order, which undoes the ring's rotation, so top can be 0 again.
    for (int row = 0; row < oldRows; ++row)
        lines.push_back(std::move(grid.line(row)));

    if (newRows < oldRows) {
        // Blank rows under the cursor go first; then rows leave at the top.
        int kept = oldRows;
        while (kept > newRows && (!active || kept - 1 > cursorRow_) &&
               std::all_of(lines[size_t(kept - 1)].cells.begin(), lines[size_t(kept - 1)].cells.end(),
                           [](const TerminalCell &cell) { return cell.isBlank(); }))
            --kept;
        lines.resize(size_t(kept));
        const int leaving = kept - newRows;
        if (leaving > 0) {
            for (int row = 0; row < leaving; ++row) {
                if (withScrollback)
                    pushToScrollback(lines[size_t(row)]);
            }
            lines.erase(lines.begin(), lines.begin() + leaving);
            if (active)
                cursorRowDelta -= leaving;
        }
    } else if (newRows > oldRows && withScrollback) {
        // A taller screen shows lines of the scroll-back again above the old top.
        int gained = newRows - oldRows;
        // Newest first and each at the front, which keeps the order. Growing 20 rows to 24 with 3
        // lines stored brings back 3, moves the cursor down 3 and leaves one row to add at the
        // bottom. linesScrolledOff_ drops too, as these lines are on the screen again.
        while (gained > 0) {
            TerminalLine line;
            if (!scrollback_.popNewest(line))
                break;
            lines.insert(lines.begin(), std::move(line));
            --linesScrolledOff_;
            --gained;
            if (active)
                ++cursorRowDelta;
        }
    }
    // Rows still lacking are added at the bottom without cells; the loop gives them their width.
    lines.resize(size_t(newRows));
    for (TerminalLine &line : lines) {
        const size_t oldWidth = line.cells.size();
        line.cells.resize(size_t(newColumns));
        if (oldWidth > size_t(newColumns) && newColumns > 0 && line.cells.back().width == 2)
            line.cells.back() = TerminalCell{}; // a wide character cut in half
        // A line whose width changed no longer ends at the margin where it wrapped.
        if (oldWidth != size_t(newColumns))
            line.wrapped = false;
        // Cells added on the right are default blanks, so written remains a valid bound.
        line.written = std::min(line.written, newColumns);
    }
    grid.lines = std::move(lines);
    grid.top = 0;
}
