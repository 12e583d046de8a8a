/*
 * Paints the emulator's visible rows and passes keys, text, mouse reports and pastes to it. The
 * font gives the cell size and the cell size gives the grid, so applyFont has to run before
 * fitGrid, which also resizes the emulator. Output travels from contentChanged through
 * repaintForOutput to update() and updatePaintNode, and frameShown lets the next repaint go.
 * Painted lines and mouse positions share lineIndexAtRow, so both follow the controller's scroll
 * offset. Typed and pasted text first brings that offset back to zero.
 */
#include "workbench/terminal/terminal_view.h"

#include "ui/theme/orvex_monospace_families.h"

#include <QClipboard>
#include <QCursor>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QQuickWindow>
#include <QStyleHints>

#include <vterm_keycodes.h>

#include <cmath>

namespace {

constexpr int kWheelLines = 3;

// Combinations of these bits, 0 to 15, index fontVariants_ and fontVariantMade_; a fifth bit would
// need both arrays to grow to 32.
enum FontBits { kBoldBit = 1, kItalicBit = 2, kUnderlineBit = 4, kStrikeBit = 8 };

int fontBitsOf(quint16 attrs)
{
    int bits = 0;
    if (attrs & TerminalAttr::kBold)
        bits |= kBoldBit;
    if (attrs & TerminalAttr::kItalic)
        bits |= kItalicBit;
    // Whatever part of the mask is set, the text gets the same plain underline.
    if (attrs & TerminalAttr::kUnderlineMask)
        bits |= kUnderlineBit;
    if (attrs & TerminalAttr::kStrike)
        bits |= kStrikeBit;
    return bits;
}

int terminalModifiersOf(Qt::KeyboardModifiers modifiers)
{
    int result = VTERM_MOD_NONE;
    if (modifiers & Qt::ShiftModifier)
        result |= VTERM_MOD_SHIFT;
    if (modifiers & Qt::AltModifier)
        result |= VTERM_MOD_ALT;
    if (modifiers & Qt::ControlModifier)
        result |= VTERM_MOD_CTRL;
    return result;
}

// The copy and paste keys of the platform's terminals. On macOS Command is Qt's
// Control; elsewhere Ctrl+C must stay the interrupt key, so Shift is added.
bool isCopyKey(const QKeyEvent *event)
{
    // Qt adds KeypadModifier to keys of the number pad, and the exact comparisons below would then
    // miss Ctrl+Insert typed there. Being exact, they also leave combinations with a further
    // modifier, such as Ctrl+Alt+Shift+C, to the program.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
#ifdef Q_OS_MACOS
    return event->key() == Qt::Key_C && modifiers == Qt::ControlModifier;
#else
    return (event->key() == Qt::Key_C && modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) ||
           (event->key() == Qt::Key_Insert && modifiers == Qt::ControlModifier);
#endif
}

bool isPasteKey(const QKeyEvent *event)
{
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
#ifdef Q_OS_MACOS
    return event->key() == Qt::Key_V && modifiers == Qt::ControlModifier;
#else
    return (event->key() == Qt::Key_V && modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) ||
           (event->key() == Qt::Key_Insert && modifiers == Qt::ShiftModifier);
#endif
}

} // namespace

TerminalView::TerminalView(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setFlag(ItemAcceptsInputMethod, true);
    setFlag(ItemIsFocusScope, false);
    setAcceptedMouseButtons(Qt::LeftButton | Qt::MiddleButton | Qt::RightButton);
    setAcceptHoverEvents(false);
    setCursor(Qt::IBeamCursor);
    // Holds because paint() fills the whole item with the background before it draws anything
    // else.
    setOpaquePainting(true);
    setFillColor(QColor::fromRgba(theme_.background));
    frameWait_.setSingleShot(true);
    frameWait_.setInterval(100);
    connect(&frameWait_, &QTimer::timeout, this, &TerminalView::frameShown);
    // A parent given to the constructor placed the item in its window already.
    followWindow(window());

    applyFont();
}

void TerminalView::applyFont()
{
    font_ = QFont();
    font_.setFamilies(fontFamilies_.isEmpty() ? orvexMonospaceFamilies() : fontFamilies_);
    // A pixel size is a whole number; a fractional one (12.5) goes in as points at the
    // logical 96 dots per inch that Qt Quick lays text out at.
    if (fontPixelSize_ == std::round(fontPixelSize_))
        font_.setPixelSize(int(fontPixelSize_));
    else
        font_.setPointSizeF(fontPixelSize_ * 72.0 / 96.0);
    font_.setStyleHint(QFont::Monospace);
    font_.setFixedPitch(true);
    font_.setKerning(false);
    // The variants were copied from the former font_, so all are marked for rebuilding; fontFor
    // makes each one again when it is next needed.
    fontVariantMade_.fill(false);
    const QFontMetricsF metrics(font_);
    // One advance stands for every column, which is true only of a fixed-pitch font; runs of text
    // in paintLine rely on it to stay on their cells.
    cellWidth_ = metrics.horizontalAdvance(QLatin1Char('M'));
    cellHeight_ = fontPixelSize_ * TerminalTheme::kLineHeight;
    // Centres the font's ascent plus descent in the cell. At 13 pixels the cell is 15.6 high, so
    // an ascent of 12 and a descent of 3 put the baseline 0.3 + 12 = 12.3 below the cell's top.
    baseline_ = (cellHeight_ - (metrics.ascent() + metrics.descent())) / 2 + metrics.ascent();
}

void TerminalView::setFontPixelSize(qreal size)
{
    // Zero or less is refused because the cell height comes from this size, and fitGrid and the
    // mouse code divide by it.
    if (size <= 0 || size == fontPixelSize_)
        return;
    fontPixelSize_ = size;
    refitFont();
}

void TerminalView::setFontFamilies(const QStringList &families)
{
    if (families == fontFamilies_)
        return;
    fontFamilies_ = families;
    refitFont();
}

void TerminalView::refitFont()
{
    // The order matters: fitGrid needs the new cell size, and fontChanged comes last so that its
    // listeners read the finished cell and grid values.
    applyFont();
    fitGrid();
    update();
    Q_EMIT fontChanged();
}

// The old emulator's output no longer repaints this view, and fitGrid hands the new one the grid
// already worked out. Null is accepted and leaves a view that paints only its background.
void TerminalView::setTerminal(TerminalEmulator *terminal)
{
    if (terminal == terminal_)
        return;
    disconnect(terminalConnection_);
    terminal_ = terminal;
    if (terminal_)
        terminalConnection_ = connect(terminal_, &TerminalEmulator::contentChanged, this, &TerminalView::repaintForOutput);
    fitGrid();
    update();
    Q_EMIT terminalChanged();
}

// However many changes arrive during one frame, they set the same flag and cost one repaint in
// frameShown.
void TerminalView::repaintForOutput()
{
    if (!frameInFlight_) {
        update();
        return;
    }
    repaintPending_ = true;
    // Started once per wait and not restarted by further output; steady output would otherwise
    // keep pushing the timeout back, and a frame that never shows would hold the repaint for as
    // long as output lasts.
    if (!frameWait_.isActive())
        frameWait_.start();
}

void TerminalView::frameShown()
{
    frameInFlight_ = false;
    frameWait_.stop();
    if (repaintPending_) {
        repaintPending_ = false;
        update();
    }
}

// With the threaded render loop this runs on the render thread, hence the atomic flag. Setting it
// here ties it to real syncs of the item and not to mere update() requests.
QSGNode *TerminalView::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data)
{
    frameInFlight_ = true;
    return QQuickPaintedItem::updatePaintNode(oldNode, data);
}

void TerminalView::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    // The window is null when the item leaves its scene; followWindow then only disconnects and
    // resets the flag.
    if (change == ItemSceneChange)
        followWindow(value.window);
}

void TerminalView::followWindow(QQuickWindow *window)
{
    disconnect(windowConnection_);
    // Swaps of the former window are no longer heard, so a frame still in flight there must not
    // hold back repaints from now on.
    frameInFlight_ = false;
    // With the threaded render loop frameSwapped is emitted on the render thread. The queued
    // connection moves frameShown to the item's own thread, where the timer and update() have to
    // be used.
    if (window)
        windowConnection_ = connect(window, &QQuickWindow::frameSwapped, this, &TerminalView::frameShown,
                                    Qt::QueuedConnection);
}

void TerminalView::setController(TerminalController *controller)
{
    if (controller == controller_)
        return;
    disconnect(controllerConnection_);
    controller_ = controller;
    // Scrolling and selecting ask for a repaint directly, without the wait for a frame in flight
    // that output goes through.
    if (controller_)
        controllerConnection_ = connect(controller_, &TerminalController::changed, this, [this] { update(); });
    update();
    Q_EMIT controllerChanged();
}

void TerminalView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        fitGrid();
}

void TerminalView::fitGrid()
{
    // Rounded down, so a partial cell does not count: 805 pixels at 8 per cell give 100 columns,
    // and the 5 left over stay background.
    const int columns = int(std::floor(width() / cellWidth_));
    const int rows = int(std::floor(height() / cellHeight_));
    // Room for less is a view not laid out yet or squeezed for a moment (a Loader or a
    // layout placing it, an animation): the grid stays as it was. Told a few columns,
    // the shell would wrap what it prints there, and the emulator (without reflow) would
    // keep the pieces and cut its lines when the view widens again.
    if (columns >= kMinimumColumns && rows >= kMinimumRows && (columns != columns_ || rows != rows_)) {
        columns_ = columns;
        rows_ = rows;
        Q_EMIT gridChanged();
    }
    // Runs even when the grid did not change, because setTerminal comes through here with an
    // emulator that has not been given the grid yet.
    if (terminal_ && columns_ > 0)
        terminal_->resize(rows_, columns_);
}

// Indexes count the scroll-back first and the screen's rows after it. With 100 lines of history
// and an offset of 10, row 0 is index 90 and row 10 is index 100, the first line of the screen.
// Callers make sure terminal_ is set.
int TerminalView::lineIndexAtRow(int row) const
{
    const int offset = controller_ ? controller_->scrollOffset() : 0;
    return terminal_->historySize() - offset + row;
}

TerminalController::Position TerminalView::positionAt(QPointF point) const
{
    const int row = std::clamp(int(std::floor(point.y() / cellHeight_)), 0, terminal_->rows() - 1);
    // A position is an edge between characters, so x goes to the nearest edge and not down to a
    // cell: at 8 pixels per cell, 11 gives column 1 and 12 gives column 2. The upper limit is
    // columns() itself, the edge behind the last cell.
    int column = std::clamp(int(std::lround(point.x() / cellWidth_)), 0, terminal_->columns());
    const int index = lineIndexAtRow(row);
    // A point on the right half of a wide character selects all of it.
    const auto &cells = terminal_->lineAt(index).cells;
    if (column > 0 && column < int(cells.size()) && cells[size_t(column)].ch == TerminalCell::kWideTail)
        ++column;
    // The line's number goes in, not its index, as paintLine compares selections with line
    // numbers.
    return TerminalController::Position{terminal_->lineNumberOf(index), column};
}

// Variants are made from font_ on first use and then kept. Bold with underline, for instance, is 1
// + 4 and lives in slot 5.
const QFont &TerminalView::fontFor(quint16 attrs)
{
    const int bits = fontBitsOf(attrs);
    if (!fontVariantMade_[size_t(bits)]) {
        QFont variant = font_;
        variant.setBold(bits & kBoldBit);
        variant.setItalic(bits & kItalicBit);
        variant.setUnderline(bits & kUnderlineBit);
        variant.setStrikeOut(bits & kStrikeBit);
        fontVariants_[size_t(bits)] = variant;
        fontVariantMade_[size_t(bits)] = true;
    }
    return fontVariants_[size_t(bits)];
}

void TerminalView::paint(QPainter *painter)
{
    painter->fillRect(QRectF(0, 0, width(), height()), QColor::fromRgba(theme_.background));
    if (!terminal_)
        return;
    const int rows = terminal_->rows();
    const int lineCount = terminal_->lineCount();
    for (int row = 0; row < rows; ++row) {
        const int index = lineIndexAtRow(row);
        // A row without a line behind it keeps the background filled in above.
        if (index < 0 || index >= lineCount)
            continue;
        paintLine(painter, terminal_->lineAt(index), terminal_->lineNumberOf(index), std::round(row * cellHeight_));
    }

    const int offset = controller_ ? controller_->scrollOffset() : 0;
    const QPoint cursor = terminal_->cursor();
    // The cursor belongs to the screen, so scrolling back moves it down by the offset until it
    // leaves the view: at row 5 with an offset of 20 it would be on row 25, which a view of 24
    // rows does not draw.
    if (terminal_->cursorVisible() && cursor.y() + offset < rows) {
        const auto &cells = terminal_->lineAt(terminal_->historySize() + cursor.y()).cells;
        const bool wide = cursor.x() < int(cells.size()) && cells[size_t(cursor.x())].width == 2;
        const QRectF box(cursor.x() * cellWidth_, std::round((cursor.y() + offset) * cellHeight_),
                         cellWidth_ * (wide ? 2 : 1), std::round(cellHeight_));
        if (hasActiveFocus()) {
            // The theme's cursor colour is translucent, so the character drawn before it shows
            // through.
            painter->fillRect(box, QColor::fromRgba(theme_.cursor));
        } else {
            painter->setPen(QPen(QColor::fromRgba(theme_.cursor), 1));
            painter->setBrush(Qt::NoBrush);
            // A pen is centred on its path; the half-pixel inset keeps the one-pixel outline
            // inside the cell.
            painter->drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }
}

// Works in three passes whose order matters: backgrounds would cover text drawn before them, and
// the translucent selection has to tint both.
void TerminalView::paintLine(QPainter *painter, const TerminalLine &line, qint64 lineNumber, qreal top)
{
    // A scroll-back line may be shorter than the screen, its trailing blanks having been trimmed,
    // or longer if it was kept from a wider grid. The smaller count keeps the loops inside the
    // cells and the drawing inside the grid.
    const int count = std::min<int>(int(line.cells.size()), terminal_->columns());
    const qreal height = std::round(top + cellHeight_) - top;
    const bool screenReverse = terminal_->reverseScreen();
    const auto coloursOf = [&](const TerminalCell &cell) {
        QRgb fg = theme_.resolve(cell.fg, true);
        QRgb bg = theme_.resolve(cell.bg, false);
        // Reverse on the cell and reverse on the whole screen cancel out, so the colours swap only
        // when exactly one of them is set.
        if (bool(cell.attrs & TerminalAttr::kReverse) != screenReverse)
            std::swap(fg, bg);
        return std::pair<QRgb, QRgb>(fg, bg);
    };

    // Backgrounds, in runs of one colour.
    int runStart = 0;
    QRgb runColour = theme_.background;
    const auto fillRun = [&](int end) {
        // Runs in the theme's own background are skipped, since paint() has already put that
        // colour there.
        if (runColour != theme_.background && end > runStart)
            painter->fillRect(QRectF(runStart * cellWidth_, top, (end - runStart) * cellWidth_, height),
                              QColor::fromRgba(runColour));
    };
    for (int column = 0; column < count; ++column) {
        const QRgb bg = coloursOf(line.cells[size_t(column)]).second;
        if (bg != runColour) {
            fillRun(column);
            runStart = column;
            runColour = bg;
        }
    }
    // No change of colour ends the last run, so it is filled here.
    fillRun(count);

    // Text: printable ASCII in runs of one look (the font is monospaced, so a run
    // lands on its cells); every other character on its own cell.
    QString run;
    int textStart = 0;
    QRgb textColour = 0;
    quint16 textAttrs = 0;
    const auto flushText = [&] {
        while (run.endsWith(u' '))
            run.chop(1);
        if (!run.isEmpty()) {
            painter->setFont(fontFor(textAttrs));
            painter->setPen(QColor::fromRgba(textColour));
            painter->drawText(QPointF(textStart * cellWidth_, top + baseline_), run);
        }
        run.clear();
    };
    for (int column = 0; column < count; ++column) {
        const TerminalCell &cell = line.cells[size_t(column)];
        // The wide character in the cell before covers this one too.
        if (cell.ch == TerminalCell::kWideTail)
            continue;
        const QRgb fg = coloursOf(cell).first;
        // Reverse is already worked into the colours, and protected and blink change nothing in
        // the drawing; left in, they would split runs that look the same.
        const quint16 look = cell.attrs & ~(TerminalAttr::kReverse | TerminalAttr::kProtected | TerminalAttr::kBlink);
        const bool blank = cell.ch == 0 || cell.ch == U' ';
        const bool simple = blank || (cell.ch > 0x20 && cell.ch < 0x7F);
        // A blank without a line through or under it shows no ink, so it joins a run whatever its
        // colour or weight. A green "ls", a space in the default colour and a green "-l" are drawn
        // in one call.
        if (simple && !run.isEmpty() && ((fg == textColour && look == textAttrs) ||
                                         (blank && !(textAttrs & (TerminalAttr::kUnderlineMask | TerminalAttr::kStrike)) &&
                                          !(look & (TerminalAttr::kUnderlineMask | TerminalAttr::kStrike))))) {
            run += blank ? QChar(u' ') : QChar(char16_t(cell.ch));
            continue;
        }
        // The cell cannot join the run, so what was collected is drawn first. A plain blank then
        // starts nothing, another simple cell opens a new run, and the rest is drawn by itself.
        flushText();
        if (blank && !(look & (TerminalAttr::kUnderlineMask | TerminalAttr::kStrike)))
            continue;
        if (simple) {
            run += blank ? QChar(u' ') : QChar(char16_t(cell.ch));
            textStart = column;
            textColour = fg;
            textAttrs = look;
            continue;
        }
        painter->setFont(fontFor(look));
        painter->setPen(QColor::fromRgba(fg));
        // Placed by its own column, so a glyph from a fallback font with a different advance
        // cannot shift the characters after it.
        painter->drawText(QPointF(column * cellWidth_, top + baseline_), terminal_->cellText(cell));
    }
    flushText();

    // The selection, over the text.
    if (controller_ && controller_->hasSelection()) {
        const auto [from, to] = controller_->selection();
        if (lineNumber >= from.line && lineNumber <= to.line) {
            const int first = lineNumber == from.line ? from.column : 0;
            const int last = lineNumber == to.line ? to.column : terminal_->columns();
            if (last > first)
                painter->fillRect(QRectF(first * cellWidth_, top, (last - first) * cellWidth_, height),
                                  QColor::fromRgba(theme_.selection));
        }
    }
}

bool TerminalView::event(QEvent *event)
{
    // Keys the terminal sends win over the window's shortcuts (Ctrl+W, Ctrl+T, ...).
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (isCopyKey(key) || isPasteKey(key) ||
            TerminalKeyStroke::fromKeyEvent(key->key(), key->modifiers(), key->text()).kind !=
                TerminalKeyStroke::Kind::none) {
            // Accepting the override makes Qt deliver the key as a normal key press, which
            // keyPressEvent then handles, instead of triggering the shortcut.
            event->accept();
            return true;
        }
    }
    return QQuickPaintedItem::event(event);
}

// Uses terminal_ without a test of its own; keyPressEvent has made that test before it calls this.
bool TerminalView::handleViewKey(QKeyEvent *event)
{
    if (isCopyKey(event)) {
        copySelection();
        return true;
    }
    if (isPasteKey(event)) {
        pasteClipboard();
        return true;
    }
    // On the alternate screen these keys are not taken here and go on to the program, as does any
    // combination other than Shift alone.
    if (!controller_ || terminal_->altScreen() || event->modifiers() != Qt::ShiftModifier)
        return false;
    // One row less than the screen, so a line of the former view stays in sight as a landmark; at
    // least 1, so a one-row screen still moves.
    const int page = std::max(1, terminal_->rows() - 1);
    switch (event->key()) {
    case Qt::Key_PageUp:
        controller_->scrollBy(page);
        return true;
    case Qt::Key_PageDown:
        controller_->scrollBy(-page);
        return true;
    case Qt::Key_Home:
        // With the offset equal to the history size, row 0 shows index 0, the oldest line.
        controller_->setScrollOffset(terminal_->historySize());
        return true;
    case Qt::Key_End:
        controller_->setScrollOffset(0);
        return true;
    default:
        return false;
    }
}

void TerminalView::keyPressEvent(QKeyEvent *event)
{
    if (!terminal_) {
        event->ignore();
        return;
    }
    if (handleViewKey(event)) {
        event->accept();
        return;
    }
    const TerminalKeyStroke stroke = TerminalKeyStroke::fromKeyEvent(event->key(), event->modifiers(), event->text());
    // A key with nothing to send is ignored and can go on to a parent item; it leaves the
    // selection and the scroll position alone.
    if (stroke.kind == TerminalKeyStroke::Kind::none) {
        event->ignore();
        return;
    }
    if (controller_) {
        controller_->clearSelection();
        controller_->setScrollOffset(0);
    }
    terminal_->send(stroke);
    event->accept();
}

void TerminalView::inputMethodEvent(QInputMethodEvent *event)
{
    // Only committed text reaches the program. Text still being composed arrives as the event's
    // preedit string, which is not read here.
    if (terminal_ && !event->commitString().isEmpty()) {
        if (controller_)
            controller_->setScrollOffset(0);
        terminal_->sendText(event->commitString());
    }
    event->accept();
}

QVariant TerminalView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImHints:
        return int(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText | Qt::ImhMultiLine);
    case Qt::ImCursorRectangle: {
        if (!terminal_)
            return QRectF();
        const QPoint cursor = terminal_->cursor();
        return QRectF(cursor.x() * cellWidth_, cursor.y() * cellHeight_, cellWidth_, cellHeight_);
    }
    case Qt::ImFont:
        return font_;
    default:
        return QQuickPaintedItem::inputMethodQuery(query);
    }
}

void TerminalView::focusInEvent(QFocusEvent *event)
{
    QQuickPaintedItem::focusInEvent(event);
    if (terminal_)
        terminal_->setFocused(true);
    // The cursor changes from an outline to a filled box, which paint() chooses by the active
    // focus.
    update();
}

void TerminalView::focusOutEvent(QFocusEvent *event)
{
    QQuickPaintedItem::focusOutEvent(event);
    if (terminal_)
        terminal_->setFocused(false);
    update();
}

// Asked when a press, double click or wheel turn begins. Moves and releases go by
// mouseButtonsReported_ instead, so a drag that began as a report stays one even if Shift is
// pressed on the way.
bool TerminalView::reportsMouse(Qt::KeyboardModifiers modifiers) const
{
    // Shift selects text even while the program reads the mouse.
    return terminal_ && terminal_->mouseMode() != 0 && !(modifiers & Qt::ShiftModifier);
}

void TerminalView::copySelection()
{
    if (!controller_ || !controller_->hasSelection())
        return;
    const QString text = controller_->selectedText();
    // A selection without text leaves the clipboard as it was.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void TerminalView::pasteClipboard()
{
    if (!terminal_)
        return;
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    if (controller_)
        controller_->setScrollOffset(0);
    terminal_->paste(text);
}

void TerminalView::mousePressEvent(QMouseEvent *event)
{
    if (!terminal_) {
        event->ignore();
        return;
    }
    if (reportsMouse(event->modifiers())) {
        const int button = event->button() == Qt::LeftButton ? 1 : event->button() == Qt::MiddleButton ? 2 : 3;
        // Rounded down to the cell under the pointer, unlike positionAt, and limited to the last
        // cell, since the program is told a cell and not an edge.
        const int row = std::clamp(int(event->position().y() / cellHeight_), 0, terminal_->rows() - 1);
        const int column = std::clamp(int(event->position().x() / cellWidth_), 0, terminal_->columns() - 1);
        // The button report carries no place of its own, so the position has to be sent first.
        terminal_->sendMouseMove(row, column, terminalModifiersOf(event->modifiers()));
        terminal_->sendMouseButton(button, true, terminalModifiersOf(event->modifiers()));
        // Keeps one bit per button held, so the matching release is reported and moves go to the
        // program until the last one is up.
        mouseButtonsReported_ |= int(event->button());
        event->accept();
        return;
    }
    if (event->button() == Qt::MiddleButton) {
        // The primary selection, as X11 terminals paste it.
        const QString text = QGuiApplication::clipboard()->text(QClipboard::Selection);
        if (!text.isEmpty()) {
            if (controller_)
                controller_->setScrollOffset(0);
            terminal_->paste(text);
        }
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton || !controller_) {
        event->ignore();
        return;
    }
    // A press soon after a double click counts as the third click and selects whole lines. With an
    // interval of 400 ms, a press 250 ms later does so and one 450 ms later does not.
    const bool tripleClick = lastDoubleClick_.isValid() &&
                             lastDoubleClick_.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval();
    if (event->modifiers() & Qt::ShiftModifier && controller_->hasSelection())
        controller_->extendSelection(positionAt(event->position()));
    else
        controller_->startSelection(positionAt(event->position()), tripleClick ? TerminalController::Unit::line
                                                                                : TerminalController::Unit::character);
    selectingWithMouse_ = true;
    event->accept();
}

void TerminalView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // When there is no word to select here, because the program reads the mouse or another button
    // was used, the double click is treated as a further press.
    if (!terminal_ || !controller_ || reportsMouse(event->modifiers()) || event->button() != Qt::LeftButton) {
        mousePressEvent(event);
        return;
    }
    lastDoubleClick_.start();
    controller_->startSelection(positionAt(event->position()), TerminalController::Unit::word);
    selectingWithMouse_ = true;
    event->accept();
}

void TerminalView::mouseMoveEvent(QMouseEvent *event)
{
    if (!terminal_)
        return;
    if (mouseButtonsReported_ != 0) {
        const int row = std::clamp(int(event->position().y() / cellHeight_), 0, terminal_->rows() - 1);
        const int column = std::clamp(int(event->position().x() / cellWidth_), 0, terminal_->columns() - 1);
        terminal_->sendMouseMove(row, column, terminalModifiersOf(event->modifiers()));
        return;
    }
    if (!selectingWithMouse_ || !controller_)
        return;
    // Dragging past the top or bottom edge scrolls the scroll-back.
    if (event->position().y() < 0)
        controller_->scrollBy(1);
    else if (event->position().y() > height())
        controller_->scrollBy(-1);
    // Comes after the scrolling: positionAt limits the point to the edge row, which by then shows
    // the line just scrolled in, so the selection grows to it. Each move event outside the view
    // scrolls a single line.
    controller_->extendSelection(positionAt(event->position()));
}

void TerminalView::mouseReleaseEvent(QMouseEvent *event)
{
    if (mouseButtonsReported_ & int(event->button())) {
        const int button = event->button() == Qt::LeftButton ? 1 : event->button() == Qt::MiddleButton ? 2 : 3;
        terminal_->sendMouseButton(button, false, terminalModifiersOf(event->modifiers()));
        mouseButtonsReported_ &= ~int(event->button());
        return;
    }
    if (selectingWithMouse_ && controller_ && controller_->hasSelection()) {
        QClipboard *clipboard = QGuiApplication::clipboard();
        // Where the platform has a primary selection, as X11 does, a finished selection goes there
        // for the middle button to paste. The ordinary clipboard is written only by copySelection.
        if (clipboard->supportsSelection())
            clipboard->setText(controller_->selectedText(), QClipboard::Selection);
    }
    selectingWithMouse_ = false;
}

void TerminalView::wheelEvent(QWheelEvent *event)
{
    if (!terminal_) {
        event->ignore();
        return;
    }
    // A wheel notch is 120 units and makes three lines. Finer devices send parts of one, which add
    // up: 30 units give 0.75 and move nothing, the next 30 make 1.5, move one line and leave 0.5.
    wheelRemainder_ += event->angleDelta().y() / 120.0 * kWheelLines;
    const int lines = int(wheelRemainder_);
    wheelRemainder_ -= lines;
    if (lines == 0) {
        // Accepted although nothing moves yet, so the fraction kept here does not also scroll an
        // item behind the view.
        event->accept();
        return;
    }
    if (reportsMouse(event->modifiers())) {
        // Terminals report the wheel as buttons 4 for up and 5 for down, each pressed and released
        // at once.
        const int button = lines > 0 ? 4 : 5;
        for (int i = 0; i < std::abs(lines) / kWheelLines + 1; ++i) {
            terminal_->sendMouseButton(button, true, terminalModifiersOf(event->modifiers()));
            terminal_->sendMouseButton(button, false, terminalModifiersOf(event->modifiers()));
        }
    } else if (terminal_->altScreen()) {
        // Full-screen programs without mouse reports scroll by the arrow keys.
        TerminalKeyStroke stroke;
        stroke.kind = TerminalKeyStroke::Kind::key;
        stroke.key = lines > 0 ? VTERM_KEY_UP : VTERM_KEY_DOWN;
        for (int i = 0; i < std::abs(lines); ++i)
            terminal_->send(stroke);
    } else if (controller_) {
        // Positive lines raise the offset and so move further back into the history.
        controller_->scrollBy(lines);
    }
    event->accept();
}
