/*
 * Reads the runtime's JSON description into a LeRobotRuntimeMetadata and answers from it what the
 * runtime can do. Reading is lenient: a missing or oddly typed field turns into an empty or false
 * value instead of an error, and the judgement is left to the query methods. Those work on the
 * stored sets and strings alone and never touch the disk again.
 */
#include "lerobot/inspection/lerobot_runtime_metadata.h"

#include "runtime/runtime_version.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kSmolVlaModule = QStringLiteral("lerobot.policies.smolvla.modeling_smolvla");

// Names compared exactly, including case, with the entries of the metadata file. Adding one here
// makes every runtime that does not list it fail meetsContract.
QSet<QString> requiredCliConfigurations()
{
    return {"setup-motors-so101", "calibrate-so101",       "teleoperate-so101",
            "record-so101",       "train-act",             "train-resume",
            "replay-so101",       "evaluate-policy-so101", "joint-limits-so101"};
}

QSet<QString> requiredImports()
{
    return {"av", "imageio_ffmpeg", "lerobot", "lerobot.motors.feetech", "lerobot.motors.kelvador", "huggingface_hub",
            "tqdm"};
}

// A JSON value as text: strings as they are, numbers and booleans in their JSON form.
QString textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isUndefined() || value.isNull())
        return {};
    return value.toVariant().toString();
}

// Anything but an array gives an empty set. Elements are trimmed, and blank or null ones dropped,
// so [" av ", "av", null] becomes {"av"}.
QSet<QString> setOf(const QJsonValue &value)
{
    QSet<QString> set;
    if (!value.isArray())
        return set;
    for (const QJsonValue &element : value.toArray()) {
        const QString text = textOf(element).trimmed();
        if (!text.isEmpty())
            set.insert(text);
    }
    return set;
}

} // namespace

// The codec is matched by substring, the backend as a whole word, both ignoring case: "libx264"
// with "PyAV" passes, "libx264" with another backend does not.
bool LeRobotRuntimeMetadata::hasH264() const
{
    return videoCodec.toLower().contains(QLatin1String("264")) && videoBackend.toLower() == QLatin1String("pyav");
}

// All conditions must hold together. contains() with a set asks for a superset, so extra entries
// do no harm.
bool LeRobotRuntimeMetadata::meetsContract() const
{
    if (!runtimeVersion || !isSupportedLeRobotRuntimeVersion(*runtimeVersion) || !portable || skippedCliVerifier)
        return false;
    const QSet<QString> imported = requiredImports();
    // A required import must be listed as imported and must not be listed as skipped: with all
    // seven in imports but "av" also in skippedImports, the result is false.
    return cliConfigurations.contains(requiredCliConfigurations()) &&
           pythonApis.contains(QStringLiteral("dataset-upload-hub")) &&
           hardwareProfiles.contains(QStringLiteral("kelvador-soarm101-qj47kd")) && imports.contains(imported) &&
           !skippedImports.intersects(imported);
}

// Kept out of meetsContract, so a runtime without SmolVLA can still be accepted.
bool LeRobotRuntimeMetadata::smolVlaAvailable() const
{
    return imports.contains(kSmolVlaModule) && cliConfigurations.contains(QStringLiteral("train-smolvla")) &&
           !skippedImports.contains(kSmolVlaModule);
}

std::optional<LeRobotRuntimeMetadata> readLeRobotRuntimeMetadata(const QString &runtimeRoot)
{
    QFile file(QDir(runtimeRoot).filePath(QStringLiteral("orvexdeck-runtime.json")));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    LeRobotRuntimeMetadata metadata;
    const QString version = textOf(root.value(QLatin1String("runtimeVersion"))).trimmed();
    if (!version.isEmpty())
        metadata.runtimeVersion = version;
    // Without a verification object only the version is known. The defaults then stand, and since
    // portable stays false, meetsContract fails.
    const QJsonValue verificationValue = root.value(QLatin1String("verification"));
    if (!verificationValue.isObject())
        return metadata;
    const QJsonObject verification = verificationValue.toObject();
    metadata.cliConfigurations = setOf(verification.value(QLatin1String("cliConfigurations")));
    metadata.pythonApis = setOf(verification.value(QLatin1String("pythonApis")));
    metadata.hardwareProfiles = setOf(verification.value(QLatin1String("hardwareProfiles")));
    metadata.imports = setOf(verification.value(QLatin1String("imports")));
    metadata.skippedImports = setOf(verification.value(QLatin1String("skippedImports")));
    const QJsonValue optional = verification.value(QLatin1String("optionalImports"));
    if (optional.isObject()) {
        const QJsonObject object = optional.toObject();
        // Only a JSON true counts, here and for the two flags below; the string "true" or the
        // number 1 is read as false.
        for (auto it = object.begin(); it != object.end(); ++it)
            metadata.optionalImports.insert(it.key(), it.value() == QJsonValue(true));
    }
    metadata.skippedCliVerifier = verification.value(QLatin1String("skippedCliVerifier")) == QJsonValue(true);
    metadata.portable = verification.value(QLatin1String("portable")) == QJsonValue(true);
    metadata.opencv = textOf(verification.value(QLatin1String("opencv"))).trimmed();
    metadata.videoCodec = textOf(verification.value(QLatin1String("videoCodec"))).trimmed();
    metadata.videoBackend = textOf(verification.value(QLatin1String("videoBackend"))).trimmed();
    return metadata;
}
