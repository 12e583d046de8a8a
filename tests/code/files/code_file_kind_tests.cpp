/*
 * Pins down two pure functions: the mapping from a path to a document kind, and the Chinese label
 * shown for a kind. Neither test opens a file, so the paths need not exist.
 */
#include "code/code_file_kind.h"

#include <gtest/gtest.h>

namespace {

using Kind = CodeWorkspaceDocumentKind;

TEST(CodeFileKind, KindComesFromTheLastExtensionInAnyCase)
{
    // Dots in folders don't count ("/srv/v1.2/readme" is text), and a missing or empty extension
    // ("Makefile", "trailing.") gives text. "backup.tar.gz" is judged by "gz" alone, and
    // "legacy.doc" is unsupported although "notes.docx" is office.
    const struct {
        const char *path;
        Kind kind;
    } cases[] = {
        {"/home/pi/photo.JPG", Kind::rasterImage}, {"diagram.Svg", Kind::svgImage},
        {"report.PDF", Kind::pdf},                 {"notes.docx", Kind::office},
        {"legacy.doc", Kind::unsupported},         {"backup.tar.gz", Kind::unsupported},
        {"Makefile", Kind::text},                  {"/home/pi/.bashrc", Kind::text},
        {"main.py", Kind::text},                   {"data.csv", Kind::text},
        {"/srv/v1.2/readme", Kind::text},          {"lib/libfoo.so", Kind::unsupported},
        {"icon.webp", Kind::rasterImage},          {".config.json", Kind::text},
        {"song.flac", Kind::unsupported},          {"trailing.", Kind::text},
    };
    for (const auto &c : cases)
        EXPECT_EQ(codeDocumentKindForPath(QString::fromUtf8(c.path)), c.kind) << c.path;
}

TEST(CodeFileKind, LabelsNameEachKind)
{
    EXPECT_EQ(codeDocumentKindLabel(Kind::text), QStringLiteral("文本"));
    EXPECT_EQ(codeDocumentKindLabel(Kind::rasterImage), QStringLiteral("图片"));
    EXPECT_EQ(codeDocumentKindLabel(Kind::svgImage), QStringLiteral("图片"));
    EXPECT_EQ(codeDocumentKindLabel(Kind::pdf), QStringLiteral("PDF"));
    EXPECT_EQ(codeDocumentKindLabel(Kind::office), QStringLiteral("Office 文档"));
    EXPECT_EQ(codeDocumentKindLabel(Kind::unsupported), QStringLiteral("外部文件"));
}

} // namespace
