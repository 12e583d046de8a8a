#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One card of the agent panel's side rail: its id ("conversation", "firmware",
// "workspace") and whether it is shown. Closed cards keep their place in the order.
struct AgentRailEntry {
    QString id;
    bool open = false;
    bool operator==(const AgentRailEntry &) const = default;
};

// Where one card is drawn in a frame of the rail.
struct AgentRailSlot {
    QString id;
    double top = 0;        // drawn top, in rail coordinates
    double height = 0;     // the slot's height; a card under kMinCardHeight is clipped to it
    double reveal = 1;     // opacity; the card also sits (1 - reveal) * kSlideDistance to the right
    bool shown = false;    // taller than half a pixel
    bool interactive = false; // open (a closing card ignores the pointer while it fades)
    bool dragged = false;
    bool reorderGrip = false; // offered while two or more cards are open
};

// A grip over the gap between two open neighbours: dragging it moves their boundary.
struct AgentRailDivider {
    QString upperId;
    QString lowerId;
    double top = 0;
    double height = 0;
    bool active = false;
};

struct AgentRailFrame {
    QList<AgentRailSlot> cards; // in the order they are stacked: the dragged card last, on top
    QList<AgentRailDivider> dividers;
};

// The side rail's geometry, apart from Qt Quick. Open cards share the rail's height by
// weight (absent: 1) after gaps of kGap between visible cards; a change of the open set
// or of the order eases every card from what was drawn to its new place over one motion
// (the caller runs `progress` from 0 to 1 when motionStarted() says so, in 180 ms or at
// once when animations are off). A divider moves the boundary between two neighbours at
// once; a card dragged by its reorder grip follows the pointer and swaps with a
// neighbour whose midpoint it passes, and glides into its slot when dropped.
class AgentRailLayout {
public:
    static constexpr double kGap = 10;
    static constexpr double kMinCardHeight = 140;
    static constexpr double kSlideDistance = 28;
    static constexpr double kShiftTolerance = 0.5;
    static constexpr double kDividerMinGap = 6;
    static constexpr double kMinRailWidth = 288;

    explicit AgentRailLayout(QList<AgentRailEntry> entries = {});

    // Target shares: an open card's weight over the open cards' total (over 1 when that
    // is not positive); 0 for a closed card.
    static QHash<QString, double> sharesFor(const QList<AgentRailEntry> &entries, const QHash<QString, double> &weights);
    // kGap above every card with a share above 0 that follows an earlier such card.
    static QHash<QString, double> gapAboveIn(const QList<AgentRailEntry> &entries, const QHash<QString, double> &shares);
    // Natural tops: the height less the gaps is shared out walking the cards in order.
    static QHash<QString, double> layoutTops(const QList<AgentRailEntry> &entries, const QHash<QString, double> &shares,
                                             const QHash<QString, double> &gaps, double height);
    // How far an opening or closing card is shown (0..1).
    static double reveal(double current, double from, double target);
    // The rail's width on a body of this width: at least 288, at most half the body.
    static double railWidthIn(double railWidth, double bodyWidth);

    const QList<AgentRailEntry> &entries() const { return entries_; }
    // A new list from the shell: answers whether a motion starts (an open flag or the
    // order changed).
    bool setEntries(QList<AgentRailEntry> entries);

    // The motion's raw progress 0..1 (1: at rest) and the same through the page curve.
    double progress() const { return progress_; }
    void setProgress(double progress);
    double easedT() const;
    // Counts the motions started; a caller runs a motion whenever it grows.
    int motionsStarted() const { return motions_; }

    // One frame at this rail height; remembers its natural tops and heights for the grips.
    AgentRailFrame layout(double railHeight);

    void startDivider(const QString &lowerId) { activeDivider_ = lowerId; }
    void updateDivider(const QString &upperId, const QString &lowerId, double delta);
    void endDivider() { activeDivider_.reset(); }

    void startReorder(const QString &id);
    // The new complete order (open ids, then closed ids as they were) when the dragged
    // card passed a neighbour's midpoint; the shell answers with setEntries.
    std::optional<QStringList> updateReorder(const QString &id, double delta);
    void endReorder(const QString &id);

    const QHash<QString, double> &weights() const { return weights_; }
    const QHash<QString, double> &shifts() const { return shifts_; }
    const std::optional<QString> &draggingId() const { return draggingId_; }
    double dragTop() const { return dragTop_; }

private:
    QHash<QString, double> targets() const { return sharesFor(entries_, weights_); }
    QHash<QString, double> easedToward(const QHash<QString, double> &targets) const;
    // Each card's gap as drawn now: eased from the gaps at the motion's start to those of
    // the targets.
    QHash<QString, double> drawnGaps() const;
    // The shares and gaps drawn now become the start of the next motion.
    void freezeDrawn();
    double openWeightSum() const;
    void foldShifts();
    void restartMotion();

    QList<AgentRailEntry> entries_;
    double progress_ = 1;
    int motions_ = 0;
    QHash<QString, double> from_;
    QHash<QString, double> fromGaps_;
    QHash<QString, double> weights_;
    std::optional<QString> draggingId_;
    double dragTop_ = 0;
    QHash<QString, double> shifts_;
    double lastHeight_ = 0;
    QHash<QString, double> naturalTops_;
    QHash<QString, double> slotHeights_;
    std::optional<QString> activeDivider_;
};
