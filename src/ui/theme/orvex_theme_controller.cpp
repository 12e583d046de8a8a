/*
 * Holds the chosen theme mode and keeps it in a small JSON file under a stable name. Both load and
 * set change the mode through setModeInMemory, which signals only a real change, but only set
 * writes the file.
 */
#include "ui/theme/orvex_theme_controller.h"

#include "common/qml_singleton.h"

#include "common/app_paths.h"
#include "common/atomic_json_file.h"

#include <QQmlEngine>

OrvexThemeController::OrvexThemeController(QObject *parent) : QObject(parent) {}

OrvexThemeController *OrvexThemeController::instance()
{
    static auto *controller = new OrvexThemeController();
    return controller;
}

OrvexThemeController *OrvexThemeController::create(QQmlEngine *, QJSEngine *)
{
    return shareSingletonWithQml(instance());
}

QString OrvexThemeController::preferencesPath()
{
    return OrvexPaths::applicationSupportFile(QStringLiteral("theme_prefs.json"));
}

QString OrvexThemeController::modeName(Mode mode)
{
    switch (mode) {
    case Mode::Dark:
        return QStringLiteral("dark");
    case Mode::Light:
        return QStringLiteral("light");
    case Mode::System:
        break;
    }
    // Also covers a value outside the enum.
    return QStringLiteral("system");
}

OrvexThemeController::Mode OrvexThemeController::modeFromName(const QString &name)
{
    if (name == QLatin1String("dark"))
        return Mode::Dark;
    if (name == QLatin1String("light"))
        return Mode::Light;
    // An unknown name, such as one that is misspelt or in capitals, counts as system.
    return Mode::System;
}

void OrvexThemeController::setModeInMemory(Mode mode)
{
    if (mode_ == mode)
        return;
    mode_ = mode;
    Q_EMIT modeChanged();
}

QCoro::Task<> OrvexThemeController::load()
{
    try {
        const QString path = preferencesPath();
        if (path.isEmpty())
            co_return;
        const AtomicJsonFile::LoadResult loaded = AtomicJsonFile::load(path);
        if (loaded.status != AtomicJsonFile::LoadStatus::Loaded || !loaded.value.is_object())
            co_return;
        // A readable object without a string "mode" therefore selects system, whereas an
        // unreadable file leaves the current mode alone.
        Mode mode = Mode::System;
        const auto it = loaded.value.find("mode");
        if (it != loaded.value.end() && it->is_string())
            mode = modeFromName(QString::fromStdString(it->get<std::string>()));
        // Not set(), which would write back what was just read.
        setModeInMemory(mode);
    } catch (...) {
        // A theme preference never stops the start.
    }
}

QCoro::Task<> OrvexThemeController::set(Mode mode)
{
    // Comes first so that the views change without waiting for the disk. The write is queued even
    // when the mode is the same.
    setModeInMemory(mode);
    // The job is a named local: GCC 12 destroys temporaries of a co_await expression twice.
    SaveChain::Job write = [mode]() -> QCoro::Task<> {
        AtomicJsonFile::Json document = AtomicJsonFile::Json::object();
        // The document starts empty, so the file holds just {"mode":"dark"} or its like, and other
        // keys are dropped.
        document["mode"] = modeName(mode).toStdString();
        AtomicJsonFile::save(preferencesPath(), document);
        co_return;
    };
    // Every write has to go through saves_, since flushed() waits for that chain alone.
    co_await saves_.enqueue(std::move(write));
}
