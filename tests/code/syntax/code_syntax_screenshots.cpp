// Pictures of highlighted Python and C++ files in both brightnesses, shown the way the
// editor shows them: a TextEdit whose document the syntax controller paints.
#include "code/syntax/code_syntax_editing_controller.h"
#include "support/screenshot_support.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

const char *kPython = R"py(import json
from dataclasses import dataclass


@dataclass
class Servo:
    """One joint of the arm."""
    channel: int
    offset: float = 0.0

    def angle(self, pulse_us: int) -> float:
        # 500 us is -90 degrees, 2500 us is +90
        if pulse_us < 500 or pulse_us > 2500:
            raise ValueError(f"pulse out of range: {pulse_us}")
        return (pulse_us - 1500) * 0.09 + self.offset


print(json.dumps({"channel": Servo(3).channel, "ok": True}))
)py";

const char *kCpp = R"cpp(#include <cstdint>
#include <vector>

// Averages the last readings of one analog pin.
class PinFilter {
public:
    explicit PinFilter(std::size_t window) : window_(window) {}

    int push(int value) {
        samples_.push_back(value);
        if (samples_.size() > window_)
            samples_.erase(samples_.begin());
        long total = 0;
        for (int s : samples_) total += s;
        return static_cast<int>(total / samples_.size());
    }

private:
    std::size_t window_ = 8;
    std::vector<int> samples_;
};
)cpp";

TEST(CodeSyntaxScreenshots, PythonAndCppInBothBrightnesses)
{
    const struct {
        const char *name;
        const char *path;
        const char *text;
        bool dark;
    } shots[] = {
        {"code-python-dark", "/home/pi/arm/servo.py", kPython, true},
        {"code-python-light", "/home/pi/arm/servo.py", kPython, false},
        {"code-cpp-dark", "/home/pi/arm/pin_filter.cpp", kCpp, true},
        {"code-cpp-light", "/home/pi/arm/pin_filter.cpp", kCpp, false},
    };
    for (const auto &shot : shots) {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(QByteArray("import QtQuick\nWindow { width: 720; height: 440; visible: true; color: '")
                              + (shot.dark ? "#1f1f24" : "#ffffff")
                              + "'\n property alias edit: edit\n"
                                " TextEdit { id: edit; x: 14; y: 14; width: 690; textFormat: TextEdit.PlainText;"
                                " font.family: 'DejaVu Sans Mono'; font.pixelSize: 13; color: '"
                              + (shot.dark ? "#f2f2f7" : "#1c1c1e") + "' } }",
                          QUrl());
        std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
        ASSERT_TRUE(window) << qPrintable(component.errorString());
        auto *edit = window->property("edit").value<QQuickItem *>();
        CodeSyntaxEditingController controller;
        const QString text = QString::fromUtf8(shot.text);
        edit->setProperty("text", text);
        controller.setText(text);
        controller.attachDocument(edit->property("textDocument").value<QQuickTextDocument *>());
        controller.configure(shot.dark, QString::fromUtf8(shot.path));
        ASSERT_TRUE(controller.highlighted()) << shot.name;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QTest::qWait(150);
        const QImage image = window->grabWindow();
        EXPECT_GT(distinctColours(image, 3), 12) << shot.name;
        EXPECT_TRUE(image.save(screenshotPath(QString::fromUtf8(shot.name)))) << shot.name;
    }
}

} // namespace
