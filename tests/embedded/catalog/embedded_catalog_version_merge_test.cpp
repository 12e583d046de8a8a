/*
 * Checks how an older downloaded catalog is filled up from the catalog built into the program.
 * Small builders make JSON documents with one series; merged() sends two of them as text through
 * mergeEmptyFirmwareTargets and parses the answer, and targetsOf() picks out one product's targets
 * for comparison. Where a merge is expected, the bundled version is 5 and the download's is 3. The
 * last tests call the audit predicates directly and feed in text that does not parse.
 */
#include "embedded/catalog/embedded_catalog_version_merge.h"

#include <gtest/gtest.h>

#include <functional>

using Json = nlohmann::ordered_json;
namespace Merge = EmbeddedCatalogVersionMerge;

namespace {

// The segment path decides whether the result counts as audited: the default under
// assets/embedded/firmwares/ does, while firmwares/a.bin, x/a.bin and a capital A in Assets do
// not. Json::array is spelled out because nlohmann turns a braced list of string-keyed pairs into
// an object.
Json bundledFirmwares(const char *path = "assets/embedded/firmwares/a.bin")
{
    return Json::array({Json{{"id", "f"}, {"name", "F"}, {"segments", Json::array({Json{{"offset", 0}, {"path", path}}})}}});
}

Json target(const char *id, const char *chip, Json firmwares)
{
    return Json{{"id", id}, {"title", id}, {"chip", chip}, {"firmwares", std::move(firmwares)}};
}

Json productWith(const char *id, Json targets)
{
    return Json{{"id", id}, {"title", id}, {"targets", std::move(targets)}};
}

// A null version leaves the key out altogether, so Json(nullptr) builds a document without a
// version rather than one whose version is null.
Json documentWith(Json version, Json products, const char *seriesId = "s")
{
    Json document = Json::object();
    if (!version.is_null())
        document["version"] = std::move(version);
    document["series"] = Json::array({Json{{"id", seriesId}, {"title", "S"}, {"products", std::move(products)}}});
    return document;
}

// Parsing the returned bytes lets a test compare values and not layout; the byte-for-byte checks
// call the merge directly instead.
Json merged(const Json &downloaded, const Json &bundled)
{
    const QByteArray text = Merge::mergeEmptyFirmwareTargets(QByteArray::fromStdString(downloaded.dump()),
                                                             QByteArray::fromStdString(bundled.dump()));
    return Json::parse(text.toStdString());
}

// Returns a copy, since callers pass the temporary that merged() gives and a reference into it
// would dangle. The document must have a first series and the given product, because operator[] on
// a const document does not add what is missing.
Json targetsOf(const Json &document, std::size_t product = 0)
{
    return document["series"][0]["products"][product]["targets"];
}

} // namespace

TEST(EmbeddedCatalogVersionMerge, OlderDownloadTakesTheBuiltInTargetsOfAnEmptyProduct)
{
    const Json bundledTargets = Json::array({target("t1", "esp32", bundledFirmwares())});
    const Json bundled = documentWith(5, Json::array({productWith("p", bundledTargets)}));
    const Json downloaded = documentWith(3, Json::array({productWith("p", Json::array())}));
    EXPECT_EQ(targetsOf(merged(downloaded, bundled)), bundledTargets);
}

TEST(EmbeddedCatalogVersionMerge, AppliesOnlyWhenBothHaveIntegerVersionsAndTheDownloadIsOlder)
{
    const Json bundled = documentWith(5, Json::array({productWith("p", Json::array({target("t1", "esp32", bundledFirmwares())}))}));
    // 5 equals and 7 exceeds the bundled 5, "3" is a string, null drops the key, and 3.0 is dumped
    // as 3.0 and so parsed as a float. None is an integer below 5, so the empty product stays
    // empty.
    for (const Json &version : {Json(5), Json(7), Json("3"), Json(nullptr), Json(3.0)}) {
        SCOPED_TRACE(version.dump());
        const Json downloaded = documentWith(version, Json::array({productWith("p", Json::array())}));
        // dump(2) indents the text, so a result that had been parsed and written out again in
        // compact form would differ from it.
        const QByteArray text = QByteArray::fromStdString(downloaded.dump(2));
        EXPECT_EQ(Merge::mergeEmptyFirmwareTargets(text, QByteArray::fromStdString(bundled.dump())), text)
            << "the download is given back unchanged, byte for byte";
    }
    // The download's version 3 would qualify here; the missing version on the bundled side is
    // enough to stop the merge.
    const Json bundledWithoutVersion = documentWith(nullptr, bundled["series"][0]["products"]);
    const QByteArray text = QByteArray::fromStdString(documentWith(3, Json::array({productWith("p", Json::array())})).dump());
    EXPECT_EQ(Merge::mergeEmptyFirmwareTargets(text, QByteArray::fromStdString(bundledWithoutVersion.dump())), text);
}

TEST(EmbeddedCatalogVersionMerge, DecisionTableForOneProduct)
{
    const Json audited = bundledFirmwares();
    const Json notAudited = bundledFirmwares("firmwares/a.bin");
    struct Case {
        const char *name;
        Json downloadedTargets;
        Json bundledTargets;
        Json expected;
    };
    // The whole array is taken over when all downloaded targets are empty and all bundled ones are
    // audited: in the first case x is gone and t1 and t2 stand in its place. Otherwise an empty
    // target is filled from the audited bundled target with the same id and chip: in the second
    // case t1 is filled and t2 stays empty.
    const Case cases[] = {
        {"all empty, all audited: whole array",
         Json::array({target("x", "stm32", Json::array())}),
         Json::array({target("t1", "esp32", audited), target("t2", "avr", audited)}),
         Json::array({target("t1", "esp32", audited), target("t2", "avr", audited)})},
        {"all empty, one not audited: per-target fill",
         Json::array({target("t1", "esp32", Json::array()), target("t2", "avr", Json::array())}),
         Json::array({target("t1", "esp32", audited), target("t2", "avr", notAudited)}),
         Json::array({target("t1", "esp32", audited), target("t2", "avr", Json::array())})},
        {"empty array stays empty when bundled is not audited",
         Json::array(),
         Json::array({target("t1", "esp32", notAudited)}),
         Json::array()},
        {"target with firmware is never touched",
         Json::array({target("t1", "esp32", notAudited), target("t2", "avr", Json::array())}),
         Json::array({target("t1", "esp32", audited), target("t2", "avr", audited)}),
         Json::array({target("t1", "esp32", notAudited), target("t2", "avr", audited)})},
        {"chip differs in letter case: not filled",
         Json::array({target("t1", "esp32", notAudited), target("t2", "AVR", Json::array())}),
         Json::array({target("t2", "avr", audited)}),
         Json::array({target("t1", "esp32", notAudited), target("t2", "AVR", Json::array())})},
        {"no same-id twin: not filled",
         Json::array({target("t1", "esp32", notAudited), target("t9", "avr", Json::array())}),
         Json::array({target("t2", "avr", audited)}),
         Json::array({target("t1", "esp32", notAudited), target("t9", "avr", Json::array())})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Json bundled = documentWith(5, Json::array({productWith("p", c.bundledTargets)}));
        const Json downloaded = documentWith(3, Json::array({productWith("p", c.downloadedTargets)}));
        EXPECT_EQ(targetsOf(merged(downloaded, bundled)), c.expected);
    }
}

TEST(EmbeddedCatalogVersionMerge, AddsAuditedMissingProductsOnlyToSeriesTheDownloadHas)
{
    const Json audited = Json::array({target("t1", "esp32", bundledFirmwares())});
    const Json notAudited = Json::array({target("t1", "esp32", bundledFirmwares("x/a.bin"))});
    // keep is in both documents and stays in the result; new is missing from the download and
    // audited, so it is added; remote-only-files is missing too, but its path x/a.bin is not
    // audited, so it is left out.
    Json bundled = documentWith(5, Json::array({productWith("keep", audited), productWith("new", audited),
                                                productWith("remote-only-files", notAudited)}));
    bundled["series"].push_back(Json{{"id", "other"}, {"title", "O"}, {"products", Json::array({productWith("o", audited)})}});
    const Json downloaded =
        documentWith(3, Json::array({productWith("keep", Json::array({target("t1", "esp32", bundledFirmwares("y"))})),
                                     productWith("mine", Json::array({target("t1", "esp32", bundledFirmwares("y"))}))}));
    const Json result = merged(downloaded, bundled);
    ASSERT_EQ(result["series"].size(), 1u) << "a built-in series the download lacks is never added";
    std::vector<std::string> ids;
    for (const Json &product : result["series"][0]["products"])
        ids.push_back(product["id"].get<std::string>());
    // Downloaded products keep their order and the added one comes after them.
    EXPECT_EQ(ids, (std::vector<std::string>{"keep", "mine", "new"}));
}

TEST(EmbeddedCatalogVersionMerge, AuditTests)
{
    EXPECT_FALSE(Merge::isAuditedBundledFirmwares(Json::array()));
    EXPECT_TRUE(Merge::isAuditedBundledFirmwares(bundledFirmwares()));
    EXPECT_FALSE(Merge::isAuditedBundledFirmwares(bundledFirmwares("Assets/embedded/firmwares/a.bin")));
    Json noSegments = bundledFirmwares();
    noSegments[0]["segments"] = Json::array();
    EXPECT_FALSE(Merge::isAuditedBundledFirmwares(noSegments));

    // An empty array goes opposite ways: it counts as all empty, but not as all audited, so a
    // bundled product without targets does not qualify for the whole-array step.
    EXPECT_FALSE(Merge::areAllBundledTargetsAudited(Json::array()));
    EXPECT_TRUE(Merge::areAllTargetsEmpty(Json::array()));
    EXPECT_TRUE(Merge::areAllTargetsEmpty(Json::array({target("t", "esp32", Json::array())})));
    // A target without a firmwares key, or an element that is not an object, does not count as
    // empty; it takes an explicit empty array.
    EXPECT_FALSE(Merge::areAllTargetsEmpty(Json::array({Json{{"id", "t"}}})));
    EXPECT_FALSE(Merge::areAllTargetsEmpty(Json::array({"t"})));
}

TEST(EmbeddedCatalogVersionMerge, InvalidJsonIsPassedOn)
{
    EXPECT_THROW(Merge::mergeEmptyFirmwareTargets("{", R"({"series": []})"), nlohmann::json::parse_error);
    // This download has no version, so no merge would apply, and yet the broken bundled text still
    // throws.
    EXPECT_THROW(Merge::mergeEmptyFirmwareTargets(R"({"series": []})", "nope"), nlohmann::json::parse_error);
}
