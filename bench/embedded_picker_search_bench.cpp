// Typing into the boards picker's search box over a 500-product catalog: each keystroke
// is a key event sent to the search input, after which the picker re-filters, the
// groups and cards change and the next frame is drawn. For every keystroke (typing
// queries character by character, then erasing them) the UI thread's time from the key
// event to the frame's presentation is measured, less the software rasteriser's drawing
// of that frame, and its 90th percentile is compared with the 16.7 ms of a 60 Hz frame.
// The time with the drawing is printed beside it.
// Last line: the ratio (bar: <= 1.0).
#include "boards_bench_scene.h"
#include "embedded/catalog/embedded_catalog_source.h"
#include "embedded/experience/embedded_catalog_source_handle.h"
#include "ui/theme/orvex_theme_controller.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kProducts = 500;
constexpr double kBudgetMs = 1000.0 / 60.0;

const char *const kScene = R"(
import QtQuick
import OrvexDeck

EmbeddedProductSelectionPanel {
    property var source
    catalogSource: source
    host: ({ onBack: function() {}, onSelected: function(selection) {}, seriesId: null, seriesTitle: "全部", heroProduct: null, heroKey: null })
}
)";

// 500 products over five series and eleven categories, with targets of every chip.
QByteArray catalogDocument()
{
    const char *chips[] = {"esp32", "esp32s3", "esp32c3", "stm32", "avr", "k210", "microbit", "rp2040"};
    const char *categories[] = {"开发板与扩展板", "视觉与 AI 模块", "机械臂", "机械手掌", "人形机器人", "足式机器人",
                                "小车与底盘", "教学套件", "传感器", "配件", ""};
    QByteArray document = "{\"series\": [";
    for (int s = 0; s < 5; ++s) {
        if (s > 0)
            document += ",";
        document += "{\"id\": \"series-" + QByteArray::number(s) + "\", \"title\": \"系列 " + QByteArray::number(s)
            + "\", \"products\": [";
        for (int p = 0; p < kProducts / 5; ++p) {
            const int n = s * (kProducts / 5) + p;
            if (p > 0)
                document += ",";
            const QByteArray chip = chips[n % 8];
            document += "{\"id\": \"board-" + QByteArray::number(n) + "\", \"title\": \"" + chip.toUpper() + " 开发板 "
                + QByteArray::number(n) + "\", \"generation\": \"第 " + QByteArray::number(n % 4 + 1) + " 代\", \"category\": \""
                + categories[n % 11] + "\", \"targets\": [{\"id\": \"main\", \"title\": \"主控 " + chip + "\", \"chip\": \"" + chip
                + "\", \"firmwares\": [{\"id\": \"demo\", \"name\": \"演示\", \"segments\": [{\"offset\": 0, \"path\": \"a.bin\"}]}]}]}";
        }
        document += "]}";
    }
    return document + "]}";
}

class GeneratedCatalogSource : public EmbeddedCatalogSource {
public:
    QCoro::Task<EmbeddedCatalogPtr> loadCatalog() override { co_return EmbeddedCatalog::parse(catalogDocument()); }
    QCoro::Task<QByteArray> loadFirmwareSegment(EmbeddedFirmwareSegment) override { co_return QByteArray(); }
};

} // namespace

int main(int argc, char **argv)
{
    prepareUiThreadFrameTiming();
    QGuiApplication app(argc, argv);
    OrvexThemeController::instance();

    QQuickWindow window;
    window.resize(1500, 900);
    QQmlEngine engine;
    EmbeddedCatalogSourceHandle source(std::make_shared<GeneratedCatalogSource>());
    const std::unique_ptr<QQuickItem> picker = loadBenchScene(
        engine, window, kScene, {{QStringLiteral("source"), QVariant::fromValue<QObject *>(&source)}}, "picker search benchmark");
    if (!picker)
        return 1;

    // Runs the event loop until the window presents its next frame (false after 5 s).
    const auto waitForFrame = [&window] {
        QEventLoop loop;
        bool presented = false;
        QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, [&] {
            presented = true;
            loop.quit();
        });
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        return presented;
    };
    window.show();
    QElapsedTimer loading;
    loading.start();
    QQuickItem *input = nullptr;
    while (loading.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        input = picker->findChild<QQuickItem *>(QStringLiteral("embedded-product-search-input"));
        QObject *model = picker->property("model").value<QObject *>();
        if (input && input->isVisible() && model && !model->property("loading").toBool())
            break;
    }
    if (!input || !input->isVisible()) {
        std::printf("picker search benchmark: the catalog did not load\n");
        return 1;
    }
    window.requestUpdate();
    waitForFrame();
    input->forceActiveFocus();

    const auto press = [&](int key, const QString &text) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(&window, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(&window, &up);
    };
    // Each query is typed, then erased: wide result sets, narrow ones and none at all.
    const QStringList queries = {QStringLiteral("esp32s3"), QStringLiteral("board-12"), QStringLiteral("stm32 开发板 3"),
                                 QStringLiteral("第 2 代"), QStringLiteral("zzz")};
    FrameDrawingClock drawing(window);
    std::vector<double> keystrokeMs;
    std::vector<double> presentedMs;
    int missedFrames = 0;
    for (int round = 0; round < 3; ++round) {
        for (const QString &query : queries) {
            std::vector<std::pair<int, QString>> keys;
            for (const QChar c : query)
                keys.push_back({c.isLetter() && c.unicode() < 0x80 ? Qt::Key_A + (c.toUpper().unicode() - 'A') : 0, QString(c)});
            for (qsizetype i = 0; i < query.size(); ++i)
                keys.push_back({Qt::Key_Backspace, QString()});
            for (const auto &[key, text] : keys) {
                drawing.takeDrawingNs();
                const qint64 pressedNs = drawing.nowNs();
                press(key, text);
                window.requestUpdate();
                if (!waitForFrame())
                    ++missedFrames;
                const qint64 presentedNs = drawing.nowNs() - pressedNs;
                if (round > 0) { // the first round warms caches and delegate types
                    keystrokeMs.push_back((presentedNs - drawing.takeDrawingNs()) / 1e6);
                    presentedMs.push_back(presentedNs / 1e6);
                }
            }
        }
    }
    QObject *model = picker->property("model").value<QObject *>();
    if (!model || !model->property("query").toString().isEmpty() || missedFrames > 0) {
        std::printf("picker search benchmark: the keystrokes did not reach the picker (%d frames missed)\n", missedFrames);
        return 1;
    }
    std::sort(keystrokeMs.begin(), keystrokeMs.end());
    std::sort(presentedMs.begin(), presentedMs.end());
    const double median = keystrokeMs[keystrokeMs.size() / 2];
    const double ninetieth = keystrokeMs[keystrokeMs.size() * 9 / 10];
    std::printf("products: %d, keystrokes measured: %d\n", kProducts, int(keystrokeMs.size()));
    std::printf("keystroke to frame presented (with software drawing): median %.2f ms, 90th percentile %.2f ms\n",
                presentedMs[presentedMs.size() / 2], presentedMs[presentedMs.size() * 9 / 10]);
    std::printf("keystroke to frame presented, less the drawing: median %.2f ms, 90th percentile %.2f ms, worst %.2f ms\n",
                median, ninetieth, keystrokeMs.back());
    std::printf("picker search over %d products, 90th-percentile UI-thread time per keystroke / 16.7 ms frame (bar <= 1.0): %.3f\n",
                kProducts, ninetieth / kBudgetMs);
    return 0;
}
