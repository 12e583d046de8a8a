#include "agent/board_tools/embedded_workspace_export.h"

#include <gtest/gtest.h>

namespace {

TEST(EmbeddedWorkspaceExportTest, SuggestedNameIsTheTitleMadeSafeThenTheLocalDateAndTime)
{
    const QDateTime morning(QDate(2026, 3, 7), QTime(9, 5));
    const std::pair<QString, QString> cases[] = {
        {QString(), QStringLiteral("orvexcode-20260307-0905.zip")},
        {QStringLiteral("   "), QStringLiteral("orvexcode-20260307-0905.zip")},
        {QStringLiteral("///"), QStringLiteral("___-20260307-0905.zip")},
        {QStringLiteral(" 串口:调试/v2? "), QStringLiteral("串口_调试_v2_-20260307-0905.zip")},
        {QStringLiteral("a\\b*c\"d<e>f|g"), QStringLiteral("a_b_c_d_e_f_g-20260307-0905.zip")},
        {QStringLiteral("第一行\n第二行"), QStringLiteral("第一行_第二行-20260307-0905.zip")},
        {QStringLiteral("tab\there"), QStringLiteral("tab_here-20260307-0905.zip")},
    };
    for (const auto &[title, expected] : cases)
        EXPECT_EQ(EmbeddedWorkspaceExport::suggestedFileName(title, morning), expected) << title.toStdString();
    EXPECT_EQ(EmbeddedWorkspaceExport::suggestedFileName(QStringLiteral("x"), QDateTime(QDate(2026, 12, 31), QTime(23, 59))),
              QStringLiteral("x-20261231-2359.zip"));
}

} // namespace
