/*
 * Turns a left-button mouse drag that starts on a read-only text into one selection that can span
 * several texts and rows. The child event filter watches the press and the moves, and once the
 * pointer has gone far enough it takes the mouse grab, so later moves and the release reach the
 * area's own handlers. These go through dragTo, which finds the place under the pointer, and
 * apply, which turns anchor and focus into a range per text and sends only the differences to the
 * texts. Near an edge a timer scrolls the list and repeats dragTo with the last pointer position.
 * Items are held by QPointer, since the list may destroy them during a drag.
 */
#include "agent/panel/agent_text_selection_area.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QStyleHints>

#include <algorithm>

namespace {

// Pointer held this close to the list's top or bottom edge (or beyond) scrolls it.
constexpr double kScrollEdge = 16;
// Content pixels per timer tick. At a tick every 16 ms this is at most about 1500 pixels a second,
// reached when the pointer is 32 pixels outside the area.
constexpr double kMaxScrollStep = 24;
constexpr int kScrollIntervalMs = 16;

// The class is matched by name along the meta-object chain, so types derived from TextEdit in QML
// count too.
bool isSelectableText(const QQuickItem *item)
{
    return item && item->inherits("QQuickTextEdit") && item->isVisible() && item->property("readOnly").toBool()
        && item->property("selectByMouse").toBool();
}

int textLength(QQuickItem *text) { return text ? text->property("length").toInt() : 0; }

// Goes through the meta-object, so the argument and return types must match the QML method's
// signature; if the call fails, the position stays 0.
int positionAt(QQuickItem *text, QPointF local)
{
    int position = 0;
    QMetaObject::invokeMethod(text, "positionAt", Q_RETURN_ARG(int, position), Q_ARG(qreal, local.x()),
                              Q_ARG(qreal, local.y()));
    return position;
}

QString textBetween(QQuickItem *text, int from, int to)
{
    QString piece;
    QMetaObject::invokeMethod(text, "getText", Q_RETURN_ARG(QString, piece), Q_ARG(int, from), Q_ARG(int, to));
    return piece;
}

// Walks the tree depth first. An invisible item hides its whole subtree, and a text that was found
// is not searched further. The result is in child order, so the caller has to sort it.
void collectTexts(QQuickItem *item, QList<QQuickItem *> &texts)
{
    if (!item->isVisible())
        return;
    if (isSelectableText(item)) {
        texts.append(item);
        return;
    }
    for (QQuickItem *child : item->childItems())
        collectTexts(child, texts);
}

// The cast holds for pointer events only; the filter asks this for presses. A press from another
// kind of device, such as a touch screen, never becomes a drag of the area.
bool isMouse(const QEvent *event)
{
    const auto *pointer = static_cast<const QPointerEvent *>(event);
    return pointer->pointingDevice() && pointer->pointingDevice()->type() == QInputDevice::DeviceType::Mouse;
}

} // namespace

AgentTextSelectionArea::AgentTextSelectionArea(QQuickItem *parent) : QQuickItem(parent)
{
    // Without this, childMouseEventFilter is not called for the texts inside the area and no drag
    // would be noticed.
    setFiltersChildMouseEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setFlag(ItemIsFocusScope, false);
}

AgentTextSelectionArea::~AgentTextSelectionArea() = default;

void AgentTextSelectionArea::setFlickable(QQuickItem *flickable)
{
    if (flickable_ == flickable)
        return;
    // Done before the switch, because the selected texts belong to the old list and must drop
    // their highlight.
    clearSelection();
    flickable_ = flickable;
    Q_EMIT flickableChanged();
}

QQuickItem *AgentTextSelectionArea::content() const
{
    return flickable_ ? flickable_->property("contentItem").value<QQuickItem *>() : nullptr;
}

// Child order says nothing about position, hence the sort by y, which the binary search in placeAt
// depends on. Hidden and zero-height children are left out, as they can hold no place.
QList<QQuickItem *> AgentTextSelectionArea::rows() const
{
    QList<QQuickItem *> rows;
    if (QQuickItem *area = content())
        for (QQuickItem *row : area->childItems())
            if (row->isVisible() && row->height() > 0)
                rows.append(row);
    std::stable_sort(rows.begin(), rows.end(), [](const QQuickItem *a, const QQuickItem *b) { return a->y() < b->y(); });
    return rows;
}

// The reference points into the cache, so it is good only until another row is inserted. Block
// indices used elsewhere are positions in this list.
const QList<QPointer<QQuickItem>> &AgentTextSelectionArea::blocksOf(QQuickItem *row)
{
    auto known = blocks_.find(row);
    if (known == blocks_.end()) {
        QList<QQuickItem *> texts;
        collectTexts(row, texts);
        QQuickItem *area = content();
        // Both rectangles are mapped to content coordinates first, since texts with different
        // parents cannot be compared in their own.
        std::stable_sort(texts.begin(), texts.end(), [area](QQuickItem *a, QQuickItem *b) {
            return agentSelectableBlockBefore(a->mapRectToItem(area, a->boundingRect()),
                                              b->mapRectToItem(area, b->boundingRect()));
        });
        QList<QPointer<QQuickItem>> blocks;
        for (QQuickItem *text : std::as_const(texts))
            blocks.append(text);
        known = blocks_.insert(row, blocks);
    }
    // A block the list let go of (a row scrolled far away while a reply streams) is gone.
    known->removeIf([](const QPointer<QQuickItem> &text) { return text.isNull(); });
    return *known;
}

QList<AgentSelectableBlock> AgentTextSelectionArea::geometryOf(QQuickItem *row)
{
    QList<AgentSelectableBlock> geometry;
    QQuickItem *area = content();
    for (const QPointer<QQuickItem> &text : blocksOf(row))
        geometry.append({text->mapRectToItem(area, text->boundingRect()), textLength(text)});
    return geometry;
}

// Finds the row, then the block, then the character. With rows at y 0, 100 and 250 and a pointer
// at 120, the search stops at 250 and the row before it, at 100, is taken. The scene point is
// mapped through the content item, so the same point gives another place once the list has
// scrolled.
std::optional<AgentTextSelectionArea::Place> AgentTextSelectionArea::placeAt(QPointF scenePoint)
{
    QQuickItem *area = content();
    const QList<QQuickItem *> all = rows();
    if (!area || all.isEmpty())
        return std::nullopt;
    const QPointF p = area->mapFromScene(scenePoint);
    // The last row that starts above the pointer; above the first row, the list's start.
    const auto after = std::upper_bound(all.cbegin(), all.cend(), p.y(),
                                        [](double y, const QQuickItem *row) { return y < row->y(); });
    if (after == all.cbegin())
        return Place{all.first(), 0, 0};
    QQuickItem *row = *(after - 1);
    // Items of the list that lie over one another (a row and one the list keeps aside):
    // the one with text level with the pointer is the row.
    for (auto it = after; it != all.cbegin() && (*(it - 1))->y() + (*(it - 1))->height() > p.y(); --it) {
        // The walk goes upwards while rows still reach below the pointer. If none has text at this
        // height, the row chosen before the loop stays.
        const QList<AgentSelectableBlock> blocks = geometryOf(*(it - 1));
        if (std::any_of(blocks.cbegin(), blocks.cend(), [&p](const AgentSelectableBlock &block) {
                return p.y() >= block.rect.top() && p.y() <= block.rect.bottom();
            })) {
            row = *(it - 1);
            break;
        }
    }
    const QList<AgentSelectableBlock> geometry = geometryOf(row);
    // In the gap below a row, or below the last one, the place is after all its blocks: with three
    // blocks it is block 3, offset 0, so a drag down from inside the row takes the rest of it.
    if (p.y() > row->y() + row->height())
        return Place{row, int(geometry.size()), 0};
    const AgentSelectionHit hit = agentSelectionHit(geometry, p);
    if (!hit.local)
        return Place{row, hit.block, 0};
    return Place{row, hit.block, positionAt(blocksOf(row)[hit.block], *hit.local)};
}

// Sees mouse events before the children do. False passes the event on, so a plain click still
// reaches the text; true is returned only for the move that starts a drag.
bool AgentTextSelectionArea::childMouseEventFilter(QQuickItem *item, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        // A press anywhere in the list ends the selection made by the last drag.
        clearSelection();
        pressedText_ = isMouse(event) && isSelectableText(item) ? item : nullptr;
        pressScenePoint_ = mouse->scenePosition();
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!pressedText_ || dragging_ || !(mouse->buttons() & Qt::LeftButton))
            break;
        // The distance is the sum of both axes: with a start distance of 10, a move of 6 right and
        // 5 down makes 11 and starts the drag.
        if ((mouse->scenePosition() - pressScenePoint_).manhattanLength()
            < QGuiApplication::styleHints()->startDragDistance())
            break;
        // The drag is the area's from here on: the text block under the press selects
        // nothing of its own, and the list does not scroll with it.
        mouse->setExclusiveGrabber(mouse->point(0), this);
        // Keeps the list from stealing the grab through its own event filter; mouseUngrabEvent
        // takes it back.
        setKeepMouseGrab(true);
        beginDrag(pressedText_, mouse->scenePosition());
        return true;
    }
    case QEvent::MouseButtonRelease:
        pressedText_ = nullptr;
        break;
    default:
        break;
    }
    return false;
}

void AgentTextSelectionArea::beginDrag(QQuickItem *pressedText, QPointF scenePoint)
{
    dragging_ = true;
    // placeAt fills this cache again a few lines below, so it has to be emptied first, or texts
    // found during an earlier drag would be used.
    blocks_.clear();
    // The keys go to the area now (copy); the pressed block gives up its own selection.
    forceActiveFocus(Qt::MouseFocusReason);
    QMetaObject::invokeMethod(pressedText, "deselect");
    // The anchor is where the button went down, not where the drag was noticed, so characters
    // passed within the start distance are selected too.
    anchor_ = placeAt(pressScenePoint_);
    dragTo(scenePoint);
}

void AgentTextSelectionArea::dragTo(QPointF scenePoint)
{
    lastScenePoint_ = scenePoint;
    focus_ = placeAt(scenePoint);
    apply();
    const double y = mapFromScene(scenePoint).y();
    // In the area's own coordinates: at a height of 400, above 16 or below 384.
    const bool nearEdge = y < kScrollEdge || y > height() - kScrollEdge;
    // A running timer is left alone, since starting it again on each move would keep putting off
    // its next tick.
    if (nearEdge && flickable_ && !scrollTimer_.isActive())
        scrollTimer_.start(kScrollIntervalMs, this);
    else if (!nearEdge)
        scrollTimer_.stop();
}

// Rows are looked up afresh, because their numbers shift when the list creates or drops items. If
// either end's row is no longer among them, the new selection is empty and the old one is
// deselected.
void AgentTextSelectionArea::apply()
{
    QList<Selected> next;
    if (anchor_ && focus_ && anchor_->row && focus_->row) {
        const QList<QQuickItem *> all = rows();
        const int anchorRow = int(all.indexOf(anchor_->row.data()));
        const int focusRow = int(all.indexOf(focus_->row.data()));
        if (anchorRow >= 0 && focusRow >= 0) {
            const QList<AgentSelectionRange> ranges =
                agentSelectionRanges({anchorRow, anchor_->block, anchor_->offset},
                                     {focusRow, focus_->block, focus_->offset},
                                     [this, &all](int row) { return geometryOf(all[row]); });
            for (const AgentSelectionRange &range : ranges)
                next.append({all[range.row], blocksOf(all[range.row])[range.block], range.from, range.to});
        }
    }
    // A different count is a change by itself. With equal counts, as from texts A, B to A, C, the
    // new text C is not found among the old ones and sets the flag below.
    bool changed = next.size() != selected_.size();
    for (const Selected &was : std::as_const(selected_)) {
        const bool kept = std::any_of(next.cbegin(), next.cend(), [&](const Selected &is) { return is.text == was.text; });
        if (!kept && was.text)
            QMetaObject::invokeMethod(was.text.data(), "deselect");
    }
    for (const Selected &is : std::as_const(next)) {
        const auto was = std::find_if(selected_.cbegin(), selected_.cend(),
                                      [&](const Selected &old) { return old.text == is.text; });
        // Texts in the middle of a long selection keep their range from move to move and are not
        // selected again.
        if (was != selected_.cend() && was->from == is.from && was->to == is.to)
            continue;
        changed = true;
        QMetaObject::invokeMethod(is.text.data(), "select", Q_ARG(int, is.from), Q_ARG(int, is.to));
    }
    selected_ = next;
    if (changed)
        Q_EMIT selectionChanged();
}

// Sends no signal; clearSelection does that once the list is empty.
void AgentTextSelectionArea::deselectAll()
{
    for (const Selected &was : std::as_const(selected_))
        if (was.text)
            QMetaObject::invokeMethod(was.text.data(), "deselect");
    selected_.clear();
}

void AgentTextSelectionArea::clearSelection()
{
    anchor_.reset();
    focus_.reset();
    // Every left press in the list comes through here, so without a selection no change is
    // signalled.
    if (selected_.isEmpty())
        return;
    deselectAll();
    Q_EMIT selectionChanged();
}

QString AgentTextSelectionArea::selectedText() const
{
    QList<AgentSelectedPiece> pieces;
    QQuickItem *area = content();
    const QQuickItem *row = nullptr;
    int rowNumber = 0;
    for (const Selected &selected : selected_) {
        if (!selected.text || !area)
            continue;
        // Only a change of row matters for the joined text, so rows are simply counted as they
        // come.
        if (row && selected.row.data() != row)
            ++rowNumber;
        row = selected.row.data();
        // The text may have become shorter since it was selected: a range 5 to 20 in a text now 12
        // long gives 5 to 12, and in one 4 long it is skipped.
        const int to = std::min(selected.to, textLength(selected.text));
        if (selected.from >= to)
            continue;
        pieces.append({rowNumber, selected.text->mapRectToItem(area, selected.text->boundingRect()),
                       textBetween(selected.text, selected.from, to)});
    }
    return agentSelectionText(pieces);
}

void AgentTextSelectionArea::copy()
{
    if (!hasSelection())
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(selectedText());
}

void AgentTextSelectionArea::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragging_) {
        event->ignore();
        return;
    }
    dragTo(event->scenePosition());
}

void AgentTextSelectionArea::mouseReleaseEvent(QMouseEvent *event)
{
    if (!dragging_) {
        event->ignore();
        return;
    }
    // The release position still counts. This call may start the scroll timer, so the clean-up
    // that stops it has to follow.
    dragTo(event->scenePosition());
    mouseUngrabEvent();
}

// Also called by Qt Quick when the grab is lost. It ends the drag but leaves the selection, so it
// can still be copied.
void AgentTextSelectionArea::mouseUngrabEvent()
{
    dragging_ = false;
    pressedText_ = nullptr;
    scrollTimer_.stop();
    setKeepMouseGrab(false);
}

void AgentTextSelectionArea::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy) && hasSelection()) {
        copy();
        return;
    }
    // Other keys, and copy without a selection, go on to the parent item.
    event->ignore();
}

void AgentTextSelectionArea::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != scrollTimer_.timerId()) {
        QQuickItem::timerEvent(event);
        return;
    }
    autoScroll();
}

void AgentTextSelectionArea::autoScroll()
{
    if (!dragging_ || !flickable_) {
        scrollTimer_.stop();
        return;
    }
    const double y = mapFromScene(lastScenePoint_).y();
    // Negative above the upper edge zone, positive below the lower one. At a height of 400, a
    // pointer at 410 is 26 beyond 384 and scrolls 13 pixels down; one at 4 scrolls 6 up.
    const double beyond = y < kScrollEdge ? y - kScrollEdge : y - (height() - kScrollEdge);
    const double step = std::clamp(beyond / 2, -kMaxScrollStep, kMaxScrollStep);
    const double top = flickable_->property("originY").toDouble() - flickable_->property("topMargin").toDouble();
    // Content shorter than the view would put the bottom above the top, which std::clamp does not
    // allow: 300 in a view of 400 gives -100, raised here to 0 when origin and margins are 0.
    const double bottom = std::max(top, flickable_->property("originY").toDouble()
                                            + flickable_->property("contentHeight").toDouble()
                                            + flickable_->property("bottomMargin").toDouble() - flickable_->height());
    const double from = flickable_->property("contentY").toDouble();
    const double to = std::clamp(from + step, top, bottom);
    // At the end of the list the timer keeps running, so scrolling resumes if the content grows
    // under a held pointer.
    if (to == from)
        return;
    flickable_->setProperty("contentY", to);
    // The pointer stayed but the content moved under it, so the focus has to be found again.
    dragTo(lastScenePoint_);
}
