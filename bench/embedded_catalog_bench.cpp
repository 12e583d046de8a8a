// Loading and validating a boards catalog of 5,000 firmwares (read from disk, parsed
// into catalog records with every rule checked), as a ratio to nlohmann's ordered JSON
// parser reading the same file alone, in the same run. Prints the ratio last.
#include "embedded/catalog/directory_embedded_catalog_source.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// Writes a generated catalog to disk, then times loading it as catalog records against parsing the
// same file with nlohmann's ordered JSON alone. Both timed loops read the file again in every
// round, so disk reading weighs on both sides. After an untimed pass of each, every batch runs the
// two loops back to back and yields one ratio. The median of those ratios is the result.
constexpr int kProducts = 500;
constexpr int kTargetsPerProduct = 2;
constexpr int kFirmwaresPerTarget = 5; // 500 × 2 × 5 = 5,000 firmwares
// An odd number, so the sorted ratios have one middle value.
constexpr int kBatches = 5;
constexpr int kRoundsPerBatch = 4;

// Builds the document from the inside out: each array is filled before it is copied into its
// parent. Two segments per firmware make 10,000 segments in all.
Json catalogDocument()
{
    Json products = Json::array();
    const char *chips[] = {"esp32", "esp32s3", "stm32", "avr", "k210"};
    for (int p = 0; p < kProducts; ++p) {
        Json targets = Json::array();
        for (int t = 0; t < kTargetsPerProduct; ++t) {
            Json firmwares = Json::array();
            for (int f = 0; f < kFirmwaresPerTarget; ++f) {
                // Joining the three indexes makes the id unique across the catalog: product 12,
                // target 1, firmware 3 becomes fw-12-1-3.
                const std::string id = "fw-" + std::to_string(p) + "-" + std::to_string(t) + "-" + std::to_string(f);
                Json segments = Json::array();
                for (int s = 0; s < 2; ++s) {
                    // nlohmann turns a brace list into an object when each element is a pair
                    // starting with a string. Lists meant as arrays are therefore made with
                    // Json::array.
                    segments.push_back(Json{{"offset", s == 0 ? 0x1000 : 0x10000},
                                            {"path", "firmwares/" + id + "/part" + std::to_string(s) + ".bin"},
                                            {"url", "https://firmware.orvexdeck.example/" + id + "/part" + std::to_string(s) + ".bin"},
                                            {"sha256", "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"},
                                            {"size", 65536}});
                }
                firmwares.push_back(Json{{"id", id}, {"name", "固件 " + id}, {"version", "1.0." + std::to_string(f)},
                                         {"notes", "演示固件"}, {"displayOrder", f}, {"erase", f == 0},
                                         {"segments", segments}});
            }
            // Target ids repeat from product to product and are unique only within one. The chips
            // rotate: product 4 gets k210 for target 0 and, as 5 % 5 is 0, esp32 for target 1.
            targets.push_back(Json{{"id", "t" + std::to_string(t)}, {"title", "主控"}, {"chip", chips[(p + t) % 5]},
                                   {"baud", 460800}, {"firmwares", firmwares}});
        }
        products.push_back(Json{{"id", "product-" + std::to_string(p)}, {"title", "开发板 " + std::to_string(p)},
                                {"subtitle", "副标题"}, {"category", "ESP32"},
                                {"overview", Json{{"summary", "简介"}, {"specs", Json::array({Json{{"label", "主控"}, {"value", "ESP32"}}})}}},
                                {"targets", targets}});
    }
    return Json{{"version", 1}, {"series", Json::array({Json{{"id", "s"}, {"title", "系列"}, {"products", products}}})}};
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("catalog.json"));
    {
        // The inner scope closes the file and flushes it before its size is printed and the timing
        // starts. The indentation from dump(2) is part of the text both sides parse.
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray::fromStdString(catalogDocument().dump(2)));
    }
    out << "catalog file: " << QFileInfo(path).size() / 1024 << " KiB, "
        << kProducts * kTargetsPerProduct * kFirmwaresPerTarget << " firmwares" << Qt::endl;

    // Both loops add a value from each result here and the total is printed, so the compiler
    // cannot drop the parsing as unused. Each loop function runs 6 times with 4 rounds, so 500
    // products and 2 top-level keys per round add up to 12,048.
    std::size_t sink = 0;
    // Returns the nanoseconds for all four rounds together, including reading the file and
    // releasing each catalog.
    const auto timeCatalog = [&] {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kRoundsPerBatch; ++i) {
            const EmbeddedCatalogPtr catalog = EmbeddedCatalog::parse(readAll(path));
            sink += std::size_t(catalog->allProducts().size());
        }
        return timer.nsecsElapsed();
    };
    // Does the same reading and the same number of rounds, so the ratio shows what building and
    // checking the records costs beyond plain parsing.
    const auto timeParserAlone = [&] {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kRoundsPerBatch; ++i) {
            const QByteArray text = readAll(path);
            const Json document = Json::parse(text.constBegin(), text.constEnd());
            sink += document.size();
        }
        return timer.nsecsElapsed();
    };

    // These results are ignored: the first pass of each side warms the file cache and the
    // allocator.
    timeCatalog();
    timeParserAlone();
    std::vector<double> ratios;
    for (int batch = 0; batch < kBatches; ++batch) {
        const qint64 parserNs = timeParserAlone();
        const qint64 catalogNs = timeCatalog();
        // Taking the ratio within a batch keeps a slow spell of the machine from counting against
        // one side only. A catalog time of 300 ms against 150 ms gives 2.0.
        ratios.push_back(double(catalogNs) / double(parserNs));
        out << "batch " << batch << ": catalog " << catalogNs / kRoundsPerBatch / 1e6 << " ms, ordered_json parse "
            << parserNs / kRoundsPerBatch / 1e6 << " ms" << Qt::endl;
    }
    std::sort(ratios.begin(), ratios.end());
    out << "(" << sink << " values touched)" << Qt::endl;
    // After sorting, index 5 / 2 = 2 is the third of five ratios, so two outliers at either end do
    // not move the result to their own value.
    out << "catalog load and validation / nlohmann ordered_json parse of the same file (median of " << kBatches
        << " batches, bar 3): " << QString::number(ratios[ratios.size() / 2], 'f', 3) << Qt::endl;
    return 0;
}
