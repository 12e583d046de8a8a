/*
 * Pins down how catalog JSON becomes products, targets, firmwares and segments, and which mistakes
 * are fatal. Tests start from a small valid document, change it through reference-returning
 * helpers and turn it back into text for EmbeddedCatalog::parse. The parameterised suite expects a
 * format exception with an exact message, while other tests show values that fall back to defaults
 * and source packages that are dropped without an error. The remaining tests cover the choice of a
 * package for a target and the catalog shipped in the application.
 */
#include "embedded/catalog/embedded_catalog.h"
#include "embedded/catalog/embedded_catalog_format_exception.h"

#include "support/json_fixture_text.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

#include <functional>

using Json = nlohmann::ordered_json;

namespace {

// 64 lower-case hex digits, the length of a SHA-256. Cases derive bad digests from it by cutting
// or replacing characters.
const std::string kDigest = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// One valid document with one of everything; each case breaks one thing in it.
Json validDocument()
{
    // Parsed anew on each call, so a test can change its copy freely. The package's digest is the
    // same text as kDigest, and its missing "name" is relied on by a test below.
    return Json::parse(R"({
      "version": 3,
      "series": [{
        "id": "s1", "title": "系列一",
        "products": [{
          "id": "p1", "title": "产品一",
          "overview": {"summary": "简介", "specs": [{"label": "主控", "value": "ESP32"}]},
          "targets": [{
            "id": "t1", "title": "主控", "chip": "esp32", "baud": 921600,
            "firmwares": [{
              "id": "f1", "name": "固件一",
              "segments": [{"offset": 4096, "path": "a/b.bin"}]
            }]
          }],
          "sourcePackages": [{
            "id": "pkg", "url": "https://packages.orvexdeck.example/p.zip",
            "sha256": "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef",
            "size": 10, "toolchain": "arduino", "board": "esp32:esp32:esp32"
          }]
        }]
      }]
    })");
}

// These helpers return references into the document, each built on the one before, so an
// assignment through them edits the document in place. They lead to the first entry at each level
// and rely on the structure of validDocument().
Json &product(Json &document) { return document["series"][0]["products"][0]; }
Json &target(Json &document) { return product(document)["targets"][0]; }
Json &firmware(Json &document) { return target(document)["firmwares"][0]; }
Json &segment(Json &document) { return firmware(document)["segments"][0]; }


EmbeddedCatalogPtr parse(const Json &document)
{
    // Goes through text, so the tests cover decoding as well as the rules that follow it.
    return EmbeddedCatalog::parse(textOf(document));
}

// Takes raw text rather than Json so that malformed input can be tested too. Only the format
// exception is turned into a message; another exception escapes and fails the test.
std::optional<QString> failureOf(const QByteArray &text)
{
    try {
        EmbeddedCatalog::parse(text);
    } catch (const EmbeddedCatalogFormatException &error) {
        return error.message();
    }
    return std::nullopt;
}

// One broken rule: breakIt damages a valid document and message is the complete text the parser
// must report.
struct RuleCase {
    const char *name;
    std::function<void(Json &)> breakIt;
    const char *message;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of RuleCase.
// Without it a failing case would be printed as raw bytes instead of by name.
void PrintTo(const RuleCase &rule, std::ostream *out) { *out << rule.name; }

class EmbeddedCatalogRules : public ::testing::TestWithParam<RuleCase> {};

} // namespace

TEST_P(EmbeddedCatalogRules, FirstBrokenRuleAbortsWithItsMessage)
{
    Json document = validDocument();
    // The document was valid up to here and the case breaks a single thing, so the message can be
    // traced to that change.
    GetParam().breakIt(document);
    const std::optional<QString> message = failureOf(textOf(document));
    // Fatal, because the next line dereferences the message.
    ASSERT_TRUE(message.has_value()) << "the document parsed";
    EXPECT_EQ(*message, QString::fromUtf8(GetParam().message));
}

// Entries of the wrong type report the first field they fail to provide: a series that is just
// "s1" gives the missing id message, and a segment that is 1 the offset message. Offsets must be
// JSON integers, so 4096.0 is refused although it is whole. 1 << 63 is 9223372036854775808, one
// more than a signed 64-bit integer holds. For firmwares, null and a missing key are errors, while
// an empty array is accepted, as a later test shows.
INSTANTIATE_TEST_SUITE_P(
    EveryRule, EmbeddedCatalogRules,
    ::testing::Values(
        RuleCase{"NotAnObject", [](Json &d) { d = Json::array(); }, "产品目录必须是 JSON 对象。"},
        RuleCase{"SeriesMissing", [](Json &d) { d.erase("series"); }, "产品目录缺少 series。"},
        RuleCase{"SeriesNotArray", [](Json &d) { d["series"] = Json::object(); }, "产品目录缺少 series。"},
        RuleCase{"SeriesIdBlank", [](Json &d) { d["series"][0]["id"] = "  "; }, "系列缺少 id。"},
        RuleCase{"SeriesEntryNotObject", [](Json &d) { d["series"][0] = "s1"; }, "系列缺少 id。"},
        RuleCase{"SeriesTitleMissing", [](Json &d) { d["series"][0].erase("title"); }, "系列 s1 缺少 title。"},
        RuleCase{"SeriesProductsMissing", [](Json &d) { d["series"][0].erase("products"); }, "系列 s1 缺少 products。"},
        RuleCase{"ProductIdMissing", [](Json &d) { product(d).erase("id"); }, "产品缺少 id。"},
        RuleCase{"ProductIdNotString", [](Json &d) { product(d)["id"] = 7; }, "产品缺少 id。"},
        RuleCase{"ProductTitleBlank", [](Json &d) { product(d)["title"] = "\t"; }, "产品 p1 缺少 title。"},
        RuleCase{"ProductTargetsEmpty", [](Json &d) { product(d)["targets"] = Json::array(); }, "产品 p1 缺少 targets。"},
        RuleCase{"ProductTargetsMissing", [](Json &d) { product(d).erase("targets"); }, "产品 p1 缺少 targets。"},
        RuleCase{"ProductSubtitleWrongType", [](Json &d) { product(d)["subtitle"] = 5; }, "产品 p1 的 subtitle 无效。"},
        RuleCase{"ProductPackagesWrongType", [](Json &d) { product(d)["sourcePackages"] = "x"; },
                 "产品 p1 的 sourcePackages 无效。"},
        RuleCase{"ProductIdIsAPath", [](Json &d) { product(d)["id"] = "../p1"; }, "产品 id 不能用作文件夹名称：../p1。"},
        RuleCase{"ProductIdIsDotDot", [](Json &d) { product(d)["id"] = ".."; }, "产品 id 不能用作文件夹名称：..。"},
        RuleCase{"OverviewBlankSummaryNoSpecs", [](Json &d) { product(d)["overview"] = Json{{"summary", "  "}}; },
                 "设备概览既没有简介也没有参数。"},
        RuleCase{"SpecWithoutValue", [](Json &d) { product(d)["overview"]["specs"][0].erase("value"); },
                 "规格条目缺少 label/value。"},
        RuleCase{"SpecNotObject", [](Json &d) { product(d)["overview"]["specs"][0] = "主控"; }, "规格条目缺少 label/value。"},
        RuleCase{"TargetIdMissing", [](Json &d) { target(d).erase("id"); }, "烧录目标缺少 id。"},
        RuleCase{"TargetTitleMissing", [](Json &d) { target(d).erase("title"); }, "烧录目标 t1 缺少 title。"},
        RuleCase{"TargetChipBlank", [](Json &d) { target(d)["chip"] = ""; }, "烧录目标 t1 缺少 chip。"},
        RuleCase{"TargetFirmwaresMissing", [](Json &d) { target(d).erase("firmwares"); }, "烧录目标 t1 的 firmwares 无效。"},
        RuleCase{"TargetFirmwaresNull", [](Json &d) { target(d)["firmwares"] = nullptr; }, "烧录目标 t1 的 firmwares 无效。"},
        RuleCase{"FirmwareIdMissing", [](Json &d) { firmware(d).erase("id"); }, "固件条目缺少 id。"},
        RuleCase{"FirmwareNameBlank", [](Json &d) { firmware(d)["name"] = " "; }, "固件条目缺少 name。"},
        RuleCase{"FirmwareSegmentsEmpty", [](Json &d) { firmware(d)["segments"] = Json::array(); }, "固件 f1 缺少 segments。"},
        RuleCase{"FirmwareVersionWrongType", [](Json &d) { firmware(d)["version"] = 2; }, "固件 f1 的 version 无效。"},
        RuleCase{"FirmwareDisplayOrderWrongType", [](Json &d) { firmware(d)["displayOrder"] = "1"; },
                 "固件 f1 的 displayOrder 无效。"},
        RuleCase{"SegmentOffsetNegative", [](Json &d) { segment(d)["offset"] = -1; }, "固件段缺少有效的 offset。"},
        RuleCase{"SegmentOffsetFloat", [](Json &d) { segment(d)["offset"] = 4096.0; }, "固件段缺少有效的 offset。"},
        RuleCase{"SegmentOffsetMissing", [](Json &d) { segment(d).erase("offset"); }, "固件段缺少有效的 offset。"},
        RuleCase{"SegmentOffsetBeyondInt64", [](Json &d) { segment(d)["offset"] = std::uint64_t(1) << 63; },
                 "固件段缺少有效的 offset。"},
        RuleCase{"SegmentPathBlank", [](Json &d) { segment(d)["path"] = "  "; }, "固件段缺少 path。"},
        RuleCase{"SegmentUrlWithoutDigest", [](Json &d) { segment(d)["url"] = "https://cdn.orvexdeck.example/a.bin"; },
                 "云端固件段缺少有效的 sha256。"},
        RuleCase{"SegmentUrlWith63Digits",
                 [](Json &d) {
                     // A url makes the digest compulsory: the base segment has none and is valid
                     // as long as it has just a path.
                     segment(d)["url"] = "https://cdn.orvexdeck.example/a.bin";
                     // Dropping the first character leaves 63 digits, one too few.
                     segment(d)["sha256"] = kDigest.substr(1);
                 },
                 "云端固件段缺少有效的 sha256。"},
        RuleCase{"SegmentUrlWithNonHexDigest",
                 [](Json &d) {
                     segment(d)["url"] = "https://cdn.orvexdeck.example/a.bin";
                     // 12 characters of "../" plus the remaining 52 digits make 64 again, so the
                     // length is right and it is the characters that must be refused.
                     segment(d)["sha256"] = "../../../../" + kDigest.substr(12);
                 },
                 "云端固件段缺少有效的 sha256。"},
        RuleCase{"SegmentLocalWithBadDigest", [](Json &d) { segment(d)["sha256"] = "abc"; }, "固件段的 sha256 无效。"},
        RuleCase{"SegmentNotObject", [](Json &d) { firmware(d)["segments"][0] = 1; }, "固件段缺少有效的 offset。"}));

TEST(EmbeddedCatalogParse, InvalidJsonNamesTheDecoderError)
{
    // The array and the object are left open, so decoding fails before a catalog rule is looked
    // at.
    const std::optional<QString> message = failureOf("{\"series\": [");
    ASSERT_TRUE(message.has_value());
    EXPECT_TRUE(message->startsWith(QStringLiteral("产品目录不是有效的 JSON："))) << message->toStdString();
    // The rest of the message is the decoder's own text. Its wording belongs to the JSON library,
    // so the test just requires that there is some.
    EXPECT_GT(message->size(), QStringLiteral("产品目录不是有效的 JSON：").size());
}

TEST(EmbeddedCatalogParse, ReadsEveryFieldAndKeepsDocumentOrder)
{
    Json document = validDocument();
    product(document)["subtitle"] = "副标题";
    // An explicit null is accepted for an optional field and reads as absent.
    product(document)["image"] = nullptr;
    product(document)["category"] = "ESP32";
    // A copy of the product as it stands now, so p2 shares the subtitle and category but gets none
    // of the firmware and segment changes made below.
    Json second = product(document);
    second["id"] = "p2";
    document["series"][0]["products"].push_back(second);
    // A series may have an empty products array; a product with an empty targets array is an
    // error.
    document["series"].push_back(Json{{"id", "s2"}, {"title", "空系列"}, {"products", Json::array()}});
    firmware(document)["version"] = "1.2.0";
    firmware(document)["displayOrder"] = 2;
    firmware(document)["erase"] = true;
    // The padding around the url, and the padding and capitals of the digest in the next line, are
    // there to be normalised. The expectations below have them trimmed, and the digest in lower
    // case.
    segment(document)["url"] = "  https://cdn.orvexdeck.example/a.bin  ";
    segment(document)["sha256"] = " " + QString::fromStdString(kDigest).toUpper().toStdString() + " ";
    segment(document)["size"] = 1024;

    const EmbeddedCatalogPtr catalog = parse(document);
    ASSERT_EQ(catalog->series.size(), 2);
    EXPECT_TRUE(catalog->series[1]->products.isEmpty());
    const QList<EmbeddedProductPtr> all = catalog->allProducts();
    // Two series give two products, because the empty one adds nothing and the others follow in
    // document order.
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0]->id, "p1");
    EXPECT_EQ(all[1]->id, "p2");

    const EmbeddedProduct &p1 = *all[0];
    // The title comes from the enclosing series and is not a field of the product's own JSON.
    EXPECT_EQ(p1.seriesTitle, QStringLiteral("系列一"));
    EXPECT_EQ(p1.subtitle, QStringLiteral("副标题"));
    EXPECT_FALSE(p1.image.has_value());
    EXPECT_EQ(p1.category, QStringLiteral("ESP32"));
    ASSERT_TRUE(p1.overview.has_value());
    EXPECT_EQ(p1.overview->specs.size(), 1);
    EXPECT_TRUE(p1.flashSupported());
    const EmbeddedFlashTarget &t1 = *p1.targets[0];
    EXPECT_EQ(t1.baud, 921600);
    const EmbeddedFirmware &f1 = *t1.firmwares[0];
    EXPECT_EQ(f1.version, QStringLiteral("1.2.0"));
    EXPECT_EQ(f1.displayOrder, 2);
    EXPECT_TRUE(f1.erase);
    const EmbeddedFirmwareSegment &s = f1.segments[0];
    EXPECT_EQ(s.offset, 4096);
    EXPECT_EQ(s.url, QStringLiteral("https://cdn.orvexdeck.example/a.bin"));
    EXPECT_EQ(s.sha256, QString::fromStdString(kDigest));
    EXPECT_EQ(s.size, 1024);
    // Compares the dumped text, so the order of the keys counts as well as the values. The url and
    // digest come out in their normalised form, not as they were written in the document.
    EXPECT_EQ(s.toJson().dump(), R"({"offset":4096,"path":"a/b.bin","url":"https://cdn.orvexdeck.example/a.bin","sha256":")"
                                     + kDigest + R"(","size":1024})");
    ASSERT_EQ(p1.sourcePackages.size(), 1);
    // The package has no "name", so its id takes that place.
    EXPECT_EQ(p1.sourcePackages[0].name, "pkg");
}

TEST(EmbeddedCatalogParse, LenientValuesTakeTheirDefaults)
{
    // Each case makes one odd but tolerated change; check then looks at the parsed product. An
    // exception from the parser would fail the test, so these rows also mark the border to the
    // fatal rules above.
    struct Case {
        const char *name;
        std::function<void(Json &)> change;
        std::function<void(const EmbeddedProduct &)> check;
    };
    // A baud that is zero, negative or not a number becomes 460800, and a size given as text is
    // ignored. The text "true" does not turn erase on, since only a JSON boolean does. An overview
    // that is not an object is dropped, unlike one that is an object with neither summary nor
    // specs, which is fatal.
    const Case cases[] = {
        {"baud 0", [](Json &d) { target(d)["baud"] = 0; }, [](const EmbeddedProduct &p) { EXPECT_EQ(p.targets[0]->baud, 460800); }},
        {"baud -1", [](Json &d) { target(d)["baud"] = -1; }, [](const EmbeddedProduct &p) { EXPECT_EQ(p.targets[0]->baud, 460800); }},
        {"baud text", [](Json &d) { target(d)["baud"] = "115200"; },
         [](const EmbeddedProduct &p) { EXPECT_EQ(p.targets[0]->baud, 460800); }},
        {"erase as text", [](Json &d) { firmware(d)["erase"] = "true"; },
         [](const EmbeddedProduct &p) { EXPECT_FALSE(p.targets[0]->firmwares[0]->erase); }},
        {"chip padded upper case", [](Json &d) { target(d)["chip"] = " ESP32 "; },
         [](const EmbeddedProduct &p) {
             // The chip text is kept as written, padding and capitals included; only the lookup of
             // the chip family ignores them.
             EXPECT_EQ(p.targets[0]->chip, QStringLiteral(" ESP32 "));
             EXPECT_TRUE(p.targets[0]->flashSupported());
         }},
        {"unknown chip", [](Json &d) { target(d)["chip"] = "rp2040"; },
         [](const EmbeddedProduct &p) {
             // An unknown chip does not invalidate the catalog. The product can still be listed,
             // but it is neither supported nor offered for flashing.
             EXPECT_FALSE(p.targets[0]->flashSupported());
             EXPECT_FALSE(p.flashSupported());
             EXPECT_FALSE(p.offersFlashing());
         }},
        {"no firmwares", [](Json &d) { target(d)["firmwares"] = Json::array(); },
         [](const EmbeddedProduct &p) {
             // The two answers differ here: flashSupported() needs a catalog firmware, whereas
             // offersFlashing() needs a known chip but no firmware.
             EXPECT_FALSE(p.flashSupported());
             EXPECT_TRUE(p.offersFlashing()) << "flashed from a local file";
         }},
        {"blank url is no url", [](Json &d) { segment(d)["url"] = "   "; },
         [](const EmbeddedProduct &p) { EXPECT_FALSE(p.targets[0]->firmwares[0]->segments[0].url.has_value()); }},
        {"upper-case digest without url", [](Json &d) { segment(d)["sha256"] = "ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789"; },
         [](const EmbeddedProduct &p) {
             // Capitals are lowered for a segment without a url too, so digests can be compared as
             // plain text.
             EXPECT_EQ(p.targets[0]->firmwares[0]->segments[0].sha256,
                       QStringLiteral("abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789"));
         }},
        {"size as text", [](Json &d) { segment(d)["size"] = "1"; },
         [](const EmbeddedProduct &p) { EXPECT_FALSE(p.targets[0]->firmwares[0]->segments[0].size.has_value()); }},
        {"overview not an object", [](Json &d) { product(d)["overview"] = "text"; },
         [](const EmbeddedProduct &p) { EXPECT_FALSE(p.overview.has_value()); }},
        {"overview summary trimmed, specs not array", [](Json &d) { product(d)["overview"] = Json{{"summary", " 简介 "}, {"specs", 3}}; },
         [](const EmbeddedProduct &p) {
             EXPECT_EQ(p.overview->summary, QStringLiteral("简介"));
             EXPECT_TRUE(p.overview->specs.isEmpty());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Json document = validDocument();
        c.change(document);
        // The temporary catalog and product list live until the end of this full expression, so
        // the product stays valid while check runs. Keeping the reference longer would need an
        // owning pointer.
        c.check(*parse(document)->allProducts().at(0));
    }
}

TEST(EmbeddedCatalogParse, BadSourcePackagesAreDroppedSilently)
{
    // Changes the document's one package and returns what is left of the list after parsing. An
    // empty result means the package was dropped while the catalog still loaded.
    const auto packageWith = [](const std::function<void(Json &)> &change) {
        Json document = validDocument();
        change(product(document)["sourcePackages"][0]);
        return parse(document)->allProducts().at(0)->sourcePackages;
    };
    // A leading space makes 65 characters. Package digests are not trimmed, in contrast to the
    // digest of a segment, which accepts padding.
    EXPECT_TRUE(packageWith([](Json &p) { p["sha256"] = " " + kDigest; }).isEmpty()) << "65 characters";
    EXPECT_TRUE(packageWith([](Json &p) { p["size"] = 0; }).isEmpty());
    EXPECT_TRUE(packageWith([](Json &p) { p.erase("board"); }).isEmpty());
    EXPECT_TRUE(packageWith([](Json &p) { p["url"] = " "; }).isEmpty());
    // Replaces the whole entry with a string, so an entry that is not an object is dropped like
    // one with a bad field.
    EXPECT_TRUE(packageWith([](Json &p) { p = "pkg"; }).isEmpty());

    // These oddities do not cost the package its place: an empty name falls back to the id, a
    // blank target means bound to no target, and a digest in capitals is lowered.
    const QList<EmbeddedSourcePackage> named = packageWith([](Json &p) {
        p["name"] = "";
        p["target"] = " ";
        p["sha256"] = QString::fromStdString(kDigest).toUpper().toStdString();
    });
    ASSERT_EQ(named.size(), 1);
    EXPECT_EQ(named[0].name, "pkg");
    EXPECT_FALSE(named[0].target.has_value());
    EXPECT_EQ(named[0].sha256, QString::fromStdString(kDigest));
}

TEST(EmbeddedCatalogParse, EmptySeriesListIsAnEmptyCatalog)
{
    // The "series" key has to be there, but its list may be empty; leaving the key out is an
    // error.
    const EmbeddedCatalogPtr catalog = EmbeddedCatalog::parse(R"({"series": []})");
    EXPECT_TRUE(catalog->series.isEmpty());
    EXPECT_TRUE(catalog->allProducts().isEmpty());
}

TEST(EmbeddedCatalogParse, WithSourcePackagesChangesOnlyThePackages)
{
    const EmbeddedProductPtr original = parse(validDocument())->allProducts().at(0);
    // Returns a changed copy, so others holding the original product keep seeing its packages.
    const EmbeddedProductPtr changed = original->withSourcePackages({});
    EXPECT_NE(changed.get(), original.get());
    EXPECT_TRUE(changed->sourcePackages.isEmpty());
    EXPECT_EQ(original->sourcePackages.size(), 1);
    // Comparing the pointers shows that the targets are shared between the two products and not
    // copied.
    EXPECT_EQ(changed->targets[0].get(), original->targets[0].get());
    EXPECT_EQ(changed->title, original->title);
}

TEST(EmbeddedSourcePackageChoice, FollowsTheTargetRule)
{
    // Sets just the id and the target, the fields that matter for the choice. A package without a
    // target is not bound to one.
    const auto package = [](const char *id, std::optional<QString> target) {
        EmbeddedSourcePackage p;
        p.id = QString::fromLatin1(id);
        p.target = std::move(target);
        return p;
    };
    struct Case {
        const char *name;
        QList<EmbeddedSourcePackage> packages;
        std::optional<QString> targetId;
        std::optional<QString> chosen;
    };
    // The order of preference is an exact match, then the first unbound package, then the first of
    // the list. With t1 wanted, a bound to t2 and b and c unbound, b is chosen; with a bound to t2
    // and b to t3, it is a. Neither "T1" nor "t1 " matches t1, so that row also ends at a. A
    // single package is chosen even when it is bound elsewhere.
    const Case cases[] = {
        {"none", {}, QStringLiteral("t1"), std::nullopt},
        {"single bound elsewhere", {package("a", QStringLiteral("t2"))}, QStringLiteral("t1"), QStringLiteral("a")},
        {"bound match", {package("a", std::nullopt), package("b", QStringLiteral("t1"))}, QStringLiteral("t1"),
         QStringLiteral("b")},
        {"first unbound", {package("a", QStringLiteral("t2")), package("b", std::nullopt), package("c", std::nullopt)},
         QStringLiteral("t1"), QStringLiteral("b")},
        {"all bound elsewhere", {package("a", QStringLiteral("t2")), package("b", QStringLiteral("t3"))},
         QStringLiteral("t1"), QStringLiteral("a")},
        {"no target id", {package("a", QStringLiteral("t1")), package("b", std::nullopt)}, std::nullopt, QStringLiteral("b")},
        {"match is exact", {package("a", QStringLiteral("T1")), package("b", QStringLiteral("t1 "))}, QStringLiteral("t1"),
         QStringLiteral("a")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<EmbeddedSourcePackage> chosen = sourcePackageForTarget(c.packages, c.targetId);
        // Comparing optionals lets the row without packages expect "nothing chosen" through the
        // same line as the others.
        EXPECT_EQ(chosen ? std::optional<QString>(chosen->id) : std::nullopt, c.chosen);
    }
}

TEST(EmbeddedCatalogParse, BuiltInCatalogIsValidAndCoversTheChipFamilies)
{
    QFile file(QStringLiteral(":/OrvexDeck/assets/embedded/catalog.json"));
    // Fatal, so that a missing resource is reported as such and not as a parse error.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const EmbeddedCatalogPtr catalog = EmbeddedCatalog::parse(file.readAll());
    // A set, so several products on one chip family count once; the limit below is about distinct
    // families.
    QSet<QString> families;
    for (const EmbeddedProductPtr &product : catalog->allProducts()) {
        // ESP32 and K210 products carry no built-in firmware; their chips still count.
        for (const EmbeddedFlashTargetPtr &target : product->targets)
            families.insert(embeddedChipFamilyId(*target->chipFamily()));
    }
    // A lower bound rather than an exact count, so adding a product or a family does not break the
    // test, while dropping below six does.
    EXPECT_GE(families.size(), 6);
}
