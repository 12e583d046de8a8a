#include "theme_test_support.h"

#include "common/app_paths.h"
#include "ui/theme/orvex_theme_controller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <qcoro/qcorotask.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Mode = OrvexThemeController::Mode;

OrvexThemeController *controller() { return OrvexThemeController::instance(); }

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QStringList setAsideFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("theme_prefs.json.unreadable-*")}, QDir::Files);
}

class ThemeControllerTest : public ThemeStateTest {
protected:
    QString prefsPath() const { return OrvexThemeController::preferencesPath(); }

    void setAndFlush(Mode mode)
    {
        QCoro::waitFor(controller()->set(mode));
        QCoro::waitFor(controller()->flushed());
    }
};

TEST_F(ThemeControllerTest, EveryModeSurvivesARestart)
{
    const struct {
        Mode mode;
        QByteArray file;
    } cases[] = {
        {Mode::Dark, R"({"mode":"dark"})"},
        {Mode::Light, R"({"mode":"light"})"},
        {Mode::System, R"({"mode":"system"})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(OrvexThemeController::modeName(c.mode).toStdString());
        // The folder does not exist yet: set() creates it.
        QDir(supportDir_).removeRecursively();
        setAndFlush(c.mode);
        EXPECT_EQ(readFile(prefsPath()), c.file);

        // A fresh start: the mode is system until load() restores it.
        controller()->resetForTests();
        QCoro::waitFor(controller()->load());
        EXPECT_EQ(controller()->mode(), c.mode);
    }
}

// What load() gives for a stored file, both from a fresh start and when another
// mode was already in force: an unusable document leaves the mode alone, while an
// object with an unknown mode value means system.
TEST_F(ThemeControllerTest, LoadReadsOnlyTheExactLowerCaseModeNames)
{
    const struct {
        const char *name;
        std::optional<QByteArray> file; // nothing: no file at all
        Mode fromFresh;
        Mode whenLight;
        bool setAside;
    } cases[] = {
        {"dark", R"({"mode":"dark"})", Mode::Dark, Mode::Dark, false},
        {"light", R"({"mode":"light"})", Mode::Light, Mode::Light, false},
        {"system", R"({"mode":"system"})", Mode::System, Mode::System, false},
        {"capitalised", R"({"mode":"Dark"})", Mode::System, Mode::System, false},
        {"number", R"({"mode":2})", Mode::System, Mode::System, false},
        {"missing key", R"({"theme":"dark"})", Mode::System, Mode::System, false},
        {"JSON list", R"(["dark"])", Mode::System, Mode::Light, false},
        {"JSON text", R"("dark")", Mode::System, Mode::Light, false},
        {"invalid JSON", R"({"mode":"dark")", Mode::System, Mode::Light, true},
        {"empty file", "", Mode::System, Mode::Light, true},
        {"missing file", std::nullopt, Mode::System, Mode::Light, false},
    };
    for (const auto &c : cases) {
        for (const bool startLight : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (startLight ? " (light before)" : " (fresh)"));
            QDir(supportDir_).removeRecursively();
            controller()->resetForTests();
            if (startLight)
                setAndFlush(Mode::Light);
            QFile::remove(prefsPath());
            if (c.file)
                writeFile(prefsPath(), *c.file);

            QCoro::waitFor(controller()->load());
            EXPECT_EQ(controller()->mode(), startLight ? c.whenLight : c.fromFresh);
            EXPECT_EQ(setAsideFiles(supportDir_).size(), c.setAside ? 1 : 0);
        }
    }
}

TEST_F(ThemeControllerTest, AnUnreadableFileIsKeptAsideNotOverwritten)
{
    const QByteArray broken = R"({"mode":"dark",)";
    writeFile(prefsPath(), broken);

    QCoro::waitFor(controller()->load());
    EXPECT_EQ(controller()->mode(), Mode::System);
    setAndFlush(Mode::Light);

    const QStringList aside = setAsideFiles(supportDir_);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readFile(QDir(supportDir_).filePath(aside.first())), broken);
    EXPECT_EQ(readFile(prefsPath()), R"({"mode":"light"})");
}

TEST_F(ThemeControllerTest, AFailedWriteKeepsTheNewModeAndTheOldFile)
{
    const QByteArray stored = R"({"mode":"light"})";
    writeFile(prefsPath(), stored);
    const QByteArray folder = QFile::encodeName(supportDir_);
    ASSERT_EQ(::chmod(folder.constData(), 0555), 0);
    const bool writable = ::access(folder.constData(), W_OK) == 0;
    if (writable) {
        // Permissions do not bind this user (root): block the write instead with a
        // folder standing where the writer's temporary sibling must go.
        ::chmod(folder.constData(), 0755);
        ASSERT_TRUE(QDir().mkpath(prefsPath() + QStringLiteral(".tmp/blocker")));
    }

    QCoro::Task<> setting = controller()->set(Mode::Dark);
    // The look switches before the write is even attempted...
    EXPECT_EQ(controller()->mode(), Mode::Dark);
    QCoro::waitFor(std::move(setting));
    QCoro::waitFor(controller()->flushed());
    ::chmod(folder.constData(), 0755);

    // ...and stays in force while the file keeps what it held.
    EXPECT_EQ(controller()->mode(), Mode::Dark);
    EXPECT_EQ(readFile(prefsPath()), stored);
    EXPECT_TRUE(QDir(supportDir_).entryList({QStringLiteral("*.tmp")}, QDir::Files).isEmpty());
}

TEST_F(ThemeControllerTest, QuickSuccessiveSetsLeaveTheLastModeInTheFile)
{
    // Started back to back without waiting for each other's writes.
    for (const Mode mode : {Mode::Light, Mode::Dark, Mode::System, Mode::Light, Mode::Dark})
        controller()->set(mode);
    EXPECT_EQ(controller()->mode(), Mode::Dark);
    QCoro::waitFor(controller()->flushed());

    EXPECT_EQ(readFile(prefsPath()), R"({"mode":"dark"})");
    controller()->resetForTests();
    QCoro::waitFor(controller()->load());
    EXPECT_EQ(controller()->mode(), Mode::Dark);
}

} // namespace
