/*
 * Holds a terminal view's scroll position and selection, and adjusts the scroll position as the
 * emulator's content changes. The emulator's signals drive onContentChanged(), which compares the
 * count of lines scrolled off with the last count seen; calls from the view change the offset or
 * the two ends of the selection. Anchor and extent may stand in either order, and selection()
 * sorts them for readers. After dispose() the emulator is gone and the scroll range is 0.
 */
#include "workbench/terminal/terminal_controller.h"

#include "workbench/terminal/terminal_emulator.h"

#include <algorithm>

namespace {

// Decides by the first UTF-16 unit. Dots, slashes and hyphens are not separators, so a path such
// as /usr/lib is one word.
bool isWordCharacter(const QString &text)
{
    if (text.isEmpty())
        return true; // the right half of a wide character belongs to it
    const QChar first = text.front();
    if (first.isSpace())
        return false;
    static const QString separators = QStringLiteral("\"'`()[]{}<>|;,&");
    return !separators.contains(first);
}

} // namespace

// The count starts at the emulator's present value, so lines that left before are not taken for
// new output.
TerminalController::TerminalController(TerminalEmulator *emulator, QObject *parent)
    : QObject(parent), emulator_(emulator), seenScrolledOff_(emulator ? emulator->linesScrolledOff() : 0)
{
    if (emulator_) {
        connect(emulator_, &TerminalEmulator::contentChanged, this, &TerminalController::onContentChanged);
        connect(emulator_, &TerminalEmulator::altScreenChanged, this, [this] {
            // The other screen has other text: nothing selected, back at the live screen.
            selecting_ = false;
            scrollOffset_ = 0;
            Q_EMIT changed();
        });
    }
}

void TerminalController::onContentChanged()
{
    const qint64 scrolledOff = emulator_->linesScrolledOff();
    const qint64 added = scrolledOff - seenScrolledOff_;
    seenScrolledOff_ = scrolledOff;
    const int history = emulator_->historySize();
    // At offset 0 the view follows the live screen. Scrolled back, it moves with the text: offset
    // 5 and 3 new lines give 8. A resize that takes lines back makes added negative and lowers the
    // offset. The clamp covers a scroll-back that is full or was emptied.
    const int kept = std::clamp<qint64>(scrollOffset_ + (scrollOffset_ > 0 ? added : 0), 0, history);
    if (kept != scrollOffset_) {
        scrollOffset_ = kept;
        Q_EMIT changed();
    }
}

void TerminalController::setScrollOffset(int lines)
{
    const int history = emulator_ ? emulator_->historySize() : 0;
    const int clamped = std::clamp(lines, 0, history);
    if (clamped == scrollOffset_)
        return;
    scrollOffset_ = clamped;
    Q_EMIT changed();
}

// A press by character leaves anchor and extent equal, so hasSelection() stays false until the
// pointer moves.
void TerminalController::startSelection(Position at, Unit unit)
{
    selecting_ = true;
    unit_ = unit;
    anchor_ = at;
    extent_ = at;
    if (unit != Unit::character) {
        // A word or line is selected as soon as it is pressed.
        const auto [from, to] = expanded(at, at);
        anchor_ = from;
        extent_ = to;
    }
    Q_EMIT changed();
}

void TerminalController::extendSelection(Position to)
{
    if (!selecting_)
        return;
    if (unit_ == Unit::character) {
        extent_ = to;
    } else {
        // Sorted first, since expanded() widens its first position to the left and its second to
        // the right.
        const auto [from, end] = expanded(std::min(anchor_, to), std::max(anchor_, to));
        // Keep the anchor on the side where the press happened.
        if (to < anchor_) {
            extent_ = from;
            anchor_ = std::max(anchor_, end);
        } else {
            anchor_ = std::min(anchor_, from);
            extent_ = end;
        }
    }
    Q_EMIT changed();
}

void TerminalController::clearSelection()
{
    if (!selecting_)
        return;
    selecting_ = false;
    Q_EMIT changed();
}

void TerminalController::selectAll()
{
    if (!emulator_)
        return;
    selecting_ = true;
    unit_ = Unit::character;
    anchor_ = Position{emulator_->lineNumberOf(0), 0};
    // The end is exclusive, so it lies one past the last column.
    extent_ = Position{emulator_->lineNumberOf(emulator_->lineCount() - 1), emulator_->columns()};
    Q_EMIT changed();
}

std::pair<TerminalController::Position, TerminalController::Position> TerminalController::selection() const
{
    return {std::min(anchor_, extent_), std::max(anchor_, extent_)};
}

bool TerminalController::isSelected(qint64 line, int column) const
{
    if (!hasSelection())
        return false;
    const auto [from, to] = selection();
    const Position at{line, column};
    return !(at < from) && at < to;
}

QString TerminalController::selectedText() const
{
    if (!emulator_ || !hasSelection())
        return QString();
    const auto [from, to] = selection();
    return emulator_->text(emulator_->indexOfLineNumber(from.line), from.column, emulator_->indexOfLineNumber(to.line),
                           to.column);
}

std::pair<TerminalController::Position, TerminalController::Position>
TerminalController::expanded(Position from, Position to) const
{
    if (!emulator_)
        return {from, to};
    if (unit_ == Unit::line)
        return {Position{from.line, 0}, Position{to.line, emulator_->columns()}};
    const auto cellTextAt = [this](qint64 lineNumber, int column) {
        const int index = emulator_->indexOfLineNumber(lineNumber);
        if (index < 0 || index >= emulator_->lineCount())
            return QString();
        // Scroll-back lines may be shorter than the screen; a column past their cells reads as a
        // space, which ends a word.
        const auto &cells = emulator_->lineAt(index).cells;
        return column >= 0 && column < int(cells.size()) ? emulator_->cellText(cells[size_t(column)])
                                                           : QStringLiteral(" ");
    };
    Position start = from;
    if (isWordCharacter(cellTextAt(start.line, start.column))) {
        while (start.column > 0 && isWordCharacter(cellTextAt(start.line, start.column - 1)))
            --start.column;
    }
    Position end = to;
    if (isWordCharacter(cellTextAt(end.line, end.column))) {
        while (end.column + 1 < emulator_->columns() && isWordCharacter(cellTextAt(end.line, end.column + 1)))
            ++end.column;
    }
    // Turns the last cell into an exclusive end: a press on a blank at column 5 gives 5 to 6.
    ++end.column;
    return {start, end};
}

void TerminalController::dispose()
{
    // Disconnected before the pointer is cleared, because onContentChanged() uses it unchecked.
    if (emulator_)
        disconnect(emulator_, nullptr, this, nullptr);
    emulator_ = nullptr;
    selecting_ = false;
}
