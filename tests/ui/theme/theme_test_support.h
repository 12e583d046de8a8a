#pragma once

#include "common/app_paths.h"
#include "ui/platform/orvex_platform_settings.h"
#include "ui/theme/orvex_theme_controller.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

// Gives each test its own application-support folder (ctest runs cases of this
// suite in parallel processes that would otherwise share "theme_prefs.json") and
// puts the process-wide theme state back to its start values.
class ThemeStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int counter = 0;
        previousApplicationName_ = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("OrvexDeckThemeTests-%1-%2")
                                                 .arg(QCoreApplication::applicationPid())
                                                 .arg(++counter));
        supportDir_ = OrvexPaths::applicationSupportDir();
        QDir(supportDir_).removeRecursively();
        resetSharedState();
    }

    void TearDown() override
    {
        resetSharedState();
        QDir(supportDir_).removeRecursively();
        QCoreApplication::setApplicationName(previousApplicationName_);
    }

    static void resetSharedState()
    {
        auto *settings = OrvexPlatformSettings::instance();
        // With animations off every listener settles at once on the reset values.
        settings->setDisableAnimations(true);
        OrvexThemeController::instance()->resetForTests();
        settings->setAccessibleNavigation(false);
        settings->setHighContrast(false);
        settings->setSystemDark(false);
        settings->setDisableAnimations(false);
    }

    QString supportDir_;

private:
    QString previousApplicationName_;
};
