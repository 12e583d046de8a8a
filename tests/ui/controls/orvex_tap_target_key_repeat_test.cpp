#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Qt Quick Test cannot mark a key event as an auto-repeat; a held key is sent here as
// the platform sends it: one press, then presses flagged as repeats.
const char *const kButton = R"(
import QtQuick
import OrvexDeck

OrvexActionButton {
    property int taps: 0
    label: "保存"
    onPressed: () => taps++
}
)";

class HeldKeyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine_.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine_);
        component.setData(kButton, QUrl(QStringLiteral("qrc:/held_key_probe.qml")));
        button_.reset(qobject_cast<QQuickItem *>(component.create()));
        ASSERT_TRUE(button_) << component.errorString().toStdString();
        button_->setParentItem(window_.contentItem());
        window_.resize(200, 100);
        window_.show();
        window_.requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
        button_->forceActiveFocus();
        ASSERT_TRUE(button_->hasActiveFocus());
    }

    void send(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, bool autoRepeat)
    {
        QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
        QCoreApplication::sendEvent(&window_, &event);
    }

    int taps() const { return button_->property("taps").toInt(); }

    QQmlEngine engine_;
    QQuickWindow window_;
    std::unique_ptr<QQuickItem> button_;
};

TEST_F(HeldKeyTest, EveryRepeatOfEnterOrSpaceActivatesWithoutPressedLook)
{
    for (int key : {Qt::Key_Return, Qt::Key_Space}) {
        const int before = taps();
        send(QEvent::KeyPress, key, Qt::NoModifier, false);
        for (int i = 0; i < 4; ++i) {
            send(QEvent::KeyPress, key, Qt::NoModifier, true);
            EXPECT_FALSE(button_->property("pressed").toBool());
        }
        send(QEvent::KeyRelease, key, Qt::NoModifier, false);
        EXPECT_EQ(taps() - before, 5) << "key " << key;
    }
}

TEST_F(HeldKeyTest, HeldChordsDoNothing)
{
    send(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier, false);
    send(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier, true);
    send(QEvent::KeyPress, Qt::Key_Space, Qt::ControlModifier, true);
    EXPECT_EQ(taps(), 0);
}

} // namespace
