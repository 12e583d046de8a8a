#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class TerminalEmulator;

// The state a terminal view keeps across its own re-creation: how far it is scrolled
// back and what is selected. Positions are line numbers (TerminalEmulator::lineNumberOf),
// so a selection stays on its text while output scrolls.
class TerminalController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A terminal controller belongs to its session.")
    Q_PROPERTY(int scrollOffset READ scrollOffset NOTIFY changed)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY changed)

public:
    enum class Unit { character, word, line };

    struct Position {
        qint64 line = 0;
        int column = 0;
        bool operator<(const Position &other) const
        {
            return line != other.line ? line < other.line : column < other.column;
        }
        bool operator==(const Position &other) const = default;
    };

    explicit TerminalController(TerminalEmulator *emulator, QObject *parent = nullptr);

    // Lines scrolled back from the live screen, 0 to the scroll-back's size. While
    // scrolled back, new output keeps the view on the same text.
    int scrollOffset() const { return scrollOffset_; }
    void setScrollOffset(int lines);
    void scrollBy(int lines) { setScrollOffset(scrollOffset_ + lines); }

    bool hasSelection() const { return selecting_ && anchor_ != extent_; }
    void startSelection(Position at, Unit unit);
    void extendSelection(Position to);
    void clearSelection();
    void selectAll();
    // The selection from its first cell up to, not including, its end.
    std::pair<Position, Position> selection() const;
    bool isSelected(qint64 line, int column) const;
    Q_INVOKABLE QString selectedText() const;

    // Stops following the emulator; the session calls it when it ends.
    void dispose();

Q_SIGNALS:
    void changed();

private:
    void onContentChanged();
    std::pair<Position, Position> expanded(Position from, Position to) const;

    QPointer<TerminalEmulator> emulator_;
    int scrollOffset_ = 0;
    qint64 seenScrolledOff_ = 0;
    bool selecting_ = false;
    Unit unit_ = Unit::character;
    Position anchor_;
    Position extent_;
};
