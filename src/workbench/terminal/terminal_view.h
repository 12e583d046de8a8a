#pragma once

#include "workbench/terminal/terminal_controller.h"
#include "workbench/terminal/terminal_emulator.h"
#include "workbench/terminal/terminal_theme.h"

#include <QElapsedTimer>
#include <QFont>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <atomic>

// Draws a terminal emulator and turns keys, the mouse and the clipboard into its input.
// Its size decides the emulator's columns and rows. The scroll position and the
// selection live in the controller, so a new view over the same session shows the
// same place.
//
// Output repaints one frame at a time: while a frame is being rendered and swapped,
// further output only marks the view, and the repaint follows once that frame is
// shown. Asking for the next frame earlier blocks the UI thread in the scene graph's
// sync until the render thread has finished the previous one, time the emulator then
// lacks during a burst of output.
class TerminalView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TerminalEmulator *terminal READ terminal WRITE setTerminal NOTIFY terminalChanged)
    Q_PROPERTY(TerminalController *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(int columns READ columns NOTIFY gridChanged)
    Q_PROPERTY(int rows READ rows NOTIFY gridChanged)
    Q_PROPERTY(qreal cellWidth READ cellWidth NOTIFY fontChanged)
    Q_PROPERTY(qreal cellHeight READ cellHeight NOTIFY fontChanged)
    // The text's size in pixels and its families, first choice first; empty: the
    // application's monospace families.
    Q_PROPERTY(qreal fontPixelSize READ fontPixelSize WRITE setFontPixelSize NOTIFY fontChanged)
    Q_PROPERTY(QStringList fontFamilies READ fontFamilies WRITE setFontFamilies NOTIFY fontChanged)

public:
    // The smallest grid the view gives its emulator; a view with room for less keeps the
    // grid it had (none before it was first laid out: the emulator keeps its own).
    static constexpr int kMinimumColumns = 20;
    static constexpr int kMinimumRows = 2;

    explicit TerminalView(QQuickItem *parent = nullptr);

    TerminalEmulator *terminal() const { return terminal_; }
    void setTerminal(TerminalEmulator *terminal);
    TerminalController *controller() const { return controller_; }
    void setController(TerminalController *controller);
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    qreal cellWidth() const { return cellWidth_; }
    qreal cellHeight() const { return cellHeight_; }
    qreal fontPixelSize() const { return fontPixelSize_; }
    void setFontPixelSize(qreal size);
    QStringList fontFamilies() const { return fontFamilies_; }
    void setFontFamilies(const QStringList &families);

    Q_INVOKABLE void copySelection();
    Q_INVOKABLE void pasteClipboard();

    void paint(QPainter *painter) override;
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

Q_SIGNALS:
    void terminalChanged();
    void controllerChanged();
    void gridChanged();
    void fontChanged();

protected:
    bool event(QEvent *event) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void fitGrid();
    void applyFont();
    // A changed font: the cells, the grid that fits and the picture follow.
    void refitFont();
    void repaintForOutput();
    // The frame last synced is on screen (or taking too long): a marked repaint goes.
    void frameShown();
    void followWindow(QQuickWindow *window);
    // The line index (as for TerminalEmulator::lineAt) shown at a screen row.
    int lineIndexAtRow(int row) const;
    TerminalController::Position positionAt(QPointF point) const;
    bool reportsMouse(Qt::KeyboardModifiers modifiers) const;
    void paintLine(QPainter *painter, const TerminalLine &line, qint64 lineNumber, qreal top);
    const QFont &fontFor(quint16 attrs);
    // Keys the view handles itself (scrolling back, copy and paste); true when taken.
    bool handleViewKey(QKeyEvent *event);

    QPointer<TerminalEmulator> terminal_;
    QPointer<TerminalController> controller_;
    QMetaObject::Connection terminalConnection_;
    QMetaObject::Connection controllerConnection_;
    TerminalTheme theme_;
    QFont font_;
    qreal fontPixelSize_ = TerminalTheme::kFontPixelSize;
    QStringList fontFamilies_;
    std::array<QFont, 16> fontVariants_;
    std::array<bool, 16> fontVariantMade_{};
    qreal cellWidth_ = 8;
    qreal cellHeight_ = 16;
    qreal baseline_ = 12;
    int columns_ = 0;
    int rows_ = 0;
    bool selectingWithMouse_ = false;
    int mouseButtonsReported_ = 0;
    QElapsedTimer lastDoubleClick_;
    qreal wheelRemainder_ = 0;
    // Set by the render thread when it syncs this item, cleared when the frame is shown.
    std::atomic<bool> frameInFlight_{false};
    bool repaintPending_ = false;
    // A frame that never shows (the window hidden meanwhile) holds no repaint back.
    QTimer frameWait_;
    QMetaObject::Connection windowConnection_;
};
