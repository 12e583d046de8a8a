// The phone's touch input on the remote desktop, step by step against a recording
// client: where a touch lands on the remote screen (the fitted picture and the bands
// beside it), and which pointer events taps, drags, two-finger scrolls, the mouse,
// hover, a cancel and the right-click button become.
#include "mobile/remote_desktop/recording_rfb_sink.h"
#include "workbench/remote_desktop/vnc_pointer_state.h"

#include <gtest/gtest.h>

namespace {

// Not every field counts for every kind: only Down reads the mask, Cancel reads just the id, Hover
// just the position, and RightClick none of them.
struct Step {
    enum Kind { Down, Move, Up, Cancel, Hover, RightClick } kind;
    int id = 0;
    QPointF position;
    int mask = 1;
};

// The mask holds RFB button bits: 1 is left, 2 middle, 4 right, and 8 and 16 are the wheel up and
// down. A touch uses the default 1, the mouse cases pass their own.
Step down(int id, double x, double y, int mask = 1) { return {Step::Down, id, {x, y}, mask}; }
Step move(int id, double x, double y) { return {Step::Move, id, {x, y}}; }
Step up(int id, double x, double y) { return {Step::Up, id, {x, y}}; }
Step cancel(int id) { return {Step::Cancel, id, {}}; }
Step hover(double x, double y) { return {Step::Hover, 0, {x, y}}; }
Step rightClick() { return {Step::RightClick}; }

// Each step is a direct call with no event loop or time in between, so a case depends on the order
// of its steps alone.
void run(VncPointerState &state, const std::vector<Step> &steps)
{
    for (const Step &step : steps) {
        switch (step.kind) {
        case Step::Down: state.down(step.id, step.position, step.mask); break;
        case Step::Move: state.move(step.id, step.position); break;
        case Step::Up: state.up(step.id, step.position); break;
        case Step::Cancel: state.cancel(step.id); break;
        case Step::Hover: state.hover(step.position); break;
        case Step::RightClick: state.rightClick(); break;
        }
    }
}

} // namespace

TEST(MobileRemoteDesktop, TouchesMapThroughTheFittedPictureIncludingTheBands)
{
    // The picture is fitted by the smaller of the two ratios and centred. For 800 x 1280 in 390 x
    // 300 the scale is 300 / 1280 = 0.234375, the picture 187.5 wide and each side band 101.25.
    // Touch x 195 gives 93.75 / 0.234375 = 400. Touch x 50 lies in the band and is held at 0,
    // while 288.75 gives 800 and is held at 799, the last column. An empty screen or viewport has
    // no scale and maps to 0, 0.
    const struct {
        QSize screen;
        QSizeF viewport;
        QPointF touch;
        QPoint remote;
    } cases[] = {
        // A portrait screen in a wide view: bands left and right.
        {{800, 1280}, {390, 300}, {195, 150}, {400, 640}},
        {{800, 1280}, {390, 300}, {50, 150}, {0, 640}},
        {{800, 1280}, {390, 300}, {288.75, 300}, {799, 1279}},
        // A landscape screen: bands above and below.
        {{1920, 1080}, {390, 300}, {195, 150}, {960, 540}},
        {{1920, 1080}, {390, 300}, {0, 0}, {0, 0}},
        {{1920, 1080}, {390, 300}, {390, 300}, {1919, 1079}},
        // Nothing known yet: the top left corner.
        {{0, 0}, {390, 300}, {195, 150}, {0, 0}},
        {{1920, 1080}, {0, 0}, {195, 150}, {0, 0}},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(testing::Message() << entry.screen.width() << "x" << entry.screen.height() << " in "
                                        << entry.viewport.width() << "x" << entry.viewport.height() << " at "
                                        << entry.touch.x() << "," << entry.touch.y());
        // The sink stands for the client and supplies the remote screen's size, the viewport size
        // comes from the state. Both must be set before the touch, since the mapping needs them.
        RecordingRfbSink sink(entry.screen);
        VncPointerState state;
        state.setSink(&sink);
        state.setViewportSize(entry.viewport);
        state.down(1, entry.touch, 1);
        EXPECT_EQ(sink.take(), QStringList{pointerEvent(entry.remote.x(), entry.remote.y(), 1)});
    }
}

TEST(MobileRemoteDesktop, GesturesBecomePointerEventsAndWheelSteps)
{
    // A 1920 x 1080 screen in a 390 x 300 view: scale 0.203125, picture from y 40.3125.
    // (195, 150) is the remote (960, 540); (97.5, 95.15625) is (480, 270).
    const struct {
        const char *name;
        std::vector<Step> steps;
        QStringList events;
        int maskAfter;
    } cases[] = {
        {"tap", {down(1, 195, 150), up(1, 195, 150)}, {pointerEvent(960, 540, 1), pointerEvent(960, 540, 0)}, 0},
        {"tap lifted elsewhere releases where it lifts",
         {down(1, 195, 150), up(1, 97.5, 95.15625)},
         {pointerEvent(960, 540, 1), pointerEvent(480, 270, 0)}, 0},
        {"one-finger drag holds the left button",
         {down(1, 195, 150), move(1, 97.5, 95.15625), up(1, 97.5, 95.15625)},
         {pointerEvent(960, 540, 1), pointerEvent(480, 270, 1), pointerEvent(480, 270, 0)}, 0},
        {"second finger releases at its own position; lifting both sends nothing more",
         {down(1, 195, 150), move(1, 195, 160), down(2, 97.5, 95.15625), up(1, 195, 160), up(2, 97.5, 95.15625)},
         {pointerEvent(960, 540, 1), pointerEvent(960, 589, 1), pointerEvent(480, 270, 0)}, 0},
        {"third finger sends nothing",
         {down(1, 195, 150), down(2, 195, 150), down(3, 97.5, 95.15625), up(3, 97.5, 95.15625)},
         {pointerEvent(960, 540, 1), pointerEvent(960, 540, 0)}, 0},
        {"two fingers up by 5 or more: one wheel-up step per move",
         {down(1, 195, 150), down(2, 195, 150), move(1, 195, 145), move(2, 195, 144), move(1, 195, 130)},
         {pointerEvent(960, 540, 1), pointerEvent(960, 540, 0), pointerEvent(960, 515, 8), pointerEvent(960, 515, 0),
          pointerEvent(960, 510, 8), pointerEvent(960, 510, 0), pointerEvent(960, 442, 8), pointerEvent(960, 442, 0)},
         0},
        {"two fingers down: wheel-down steps",
         {down(1, 195, 150), down(2, 195, 150), move(2, 195, 157)},
         {pointerEvent(960, 540, 1), pointerEvent(960, 540, 0), pointerEvent(960, 574, 16), pointerEvent(960, 574, 0)},
         0},
        {"slow two-finger moves under 5 apart send no step, and nothing is carried over",
         {down(1, 195, 150), down(2, 195, 150), move(1, 195, 146), move(1, 195, 142), move(1, 195, 138.5)},
         {pointerEvent(960, 540, 1), pointerEvent(960, 540, 0)}, 0},
        {"mouse right button alone", {down(7, 195, 150, 4), up(7, 195, 150)},
         {pointerEvent(960, 540, 4), pointerEvent(960, 540, 0)}, 0},
        {"mouse middle button", {down(7, 195, 150, 2)}, {pointerEvent(960, 540, 2)}, 2},
        {"hover sends the held mask", {hover(97.5, 95.15625), down(1, 195, 150), hover(195, 160)},
         {pointerEvent(480, 270, 0), pointerEvent(960, 540, 1), pointerEvent(960, 589, 1)}, 1},
        {"a cancel releases at the last position",
         {down(1, 195, 150), move(1, 97.5, 95.15625), cancel(1)},
         {pointerEvent(960, 540, 1), pointerEvent(480, 270, 1), pointerEvent(480, 270, 0)}, 0},
        {"right click before any touch clicks the top left corner", {rightClick()},
         {pointerEvent(0, 0, 4), pointerEvent(0, 0, 0)}, 0},
        {"right click at the last touched spot", {down(1, 97.5, 95.15625), up(1, 97.5, 95.15625), rightClick()},
         {pointerEvent(480, 270, 1), pointerEvent(480, 270, 0), pointerEvent(480, 270, 4), pointerEvent(480, 270, 0)},
         0},
        {"a move of a pointer never seen down sends nothing", {move(5, 195, 150)}, {}, 0},
    };
    // The sink's default screen is the 1920 x 1080 these cases count with. Results are rounded to
    // the nearest pixel: y 160 gives (160 - 40.3125) / 0.203125 = 589.2, so 589, and y 130 gives
    // 441.5, so 442. In a scroll each finger is measured from its own previous position: 150 to
    // 145 is one step, and 145 to 130 is also just one. Moves of 4, 4 and 3.5 send none, although
    // they add up to 11.5.
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        RecordingRfbSink sink;
        VncPointerState state;
        state.setSink(&sink);
        state.setViewportSize({390, 300});
        run(state, entry.steps);
        EXPECT_EQ(sink.take(), entry.events);
        // The mask is checked apart from the events, because a button the state wrongly believed
        // held would only show in a later event.
        EXPECT_EQ(state.buttonMask(), entry.maskAfter);
    }
}

TEST(MobileRemoteDesktop, EveryMoveOfADragIsSentAtOnceInOrder)
{
    // The screen is as large as the view, so the scale is 1, there are no bands, and a touch
    // position is the remote position.
    RecordingRfbSink sink(QSize(390, 300));
    VncPointerState state;
    state.setSink(&sink);
    state.setViewportSize({390, 300});
    state.down(1, {0, 0}, 1);
    QStringList expected{pointerEvent(0, 0, 1)};
    // The sink is read only after the loop, so a move that was merged with another, dropped or
    // reordered would make the lists differ. With 200 moves neither remainder wraps around, so
    // every position is a new one.
    for (int i = 1; i <= 200; ++i) {
        state.move(1, {double(i % 390), double(i % 300)});
        expected << pointerEvent(i % 390, i % 300, 1);
    }
    EXPECT_EQ(sink.take(), expected);
}

TEST(MobileRemoteDesktop, WithoutAClientTheStateStillFollowsTheFingers)
{
    // No sink is set, so there is nowhere to send and no remote size to map with. The fingers must
    // still be counted, or the state would be wrong by the time a client arrives.
    VncPointerState state;
    state.setViewportSize({390, 300});
    state.down(1, {10, 20}, 1);
    state.down(2, {30, 40}, 1);
    EXPECT_EQ(state.activePointers(), 2);
    // The second finger releases the left button here too, as it does with a client.
    EXPECT_EQ(state.buttonMask(), 0);
    // The last position is kept in view coordinates, not remote ones, so it can be recorded before
    // a screen size is known.
    EXPECT_EQ(state.lastPosition(), QPointF(30, 40));
    // Both fingers are dropped in one call, and this must work without a sink as well.
    state.cancelAll();
    EXPECT_EQ(state.activePointers(), 0);
}
