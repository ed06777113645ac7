/*
 * Tests the catalogue template copy and the same-file check. A copy must keep the template's bytes
 * and be writable even when the template is read-only. A failed copy must report an error and
 * leave an existing target as it was. The path comparison must see through `./` segments and
 * symbolic links, and it treats a missing file as matching nothing, not even itself.
 */
#include "mainwindow/CatalogueFile.h"
#include "support/TestEnvironment.h"
#include "mainwindow/TestFiles.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using vimbrel::mainwindow::CopyCatalogueTemplate;
using vimbrel::mainwindow::SameFile;

TEST(CatalogueFile, CopyOfReadOnlyTemplateIsWritable)
{
    const QString dir = vimbrel::test::makeTempFolder();
    const QString templ = dir + "/Base.new";
    writeFile(templ, QByteArray(200000, 'T'));
    // Only read bits are set, so the writable check below proves the copy does not take over the
    // template's permissions.
    QFile::setPermissions(templ, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);

    const auto result = CopyCatalogueTemplate(templ, dir + "/new.fdb");
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(readFile(dir + "/new.fdb"), QByteArray(200000, 'T'));
    EXPECT_TRUE(QFileInfo(dir + "/new.fdb").permissions() & QFile::WriteOwner);
}

TEST(CatalogueFile, FailedCopyIsReportedAndLeavesTargetWhole)
{
    const QString dir = vimbrel::test::makeTempFolder();
    writeFile(dir + "/old.fdb", "catalogue");

    // The template is missing while the target already exists, so the copy must fail without
    // overwriting or emptying old.fdb.
    const auto missingTemplate = CopyCatalogueTemplate(dir + "/none.new", dir + "/old.fdb");
    EXPECT_FALSE(missingTemplate.ok);
    EXPECT_FALSE(missingTemplate.error.isEmpty());
    EXPECT_EQ(readFile(dir + "/old.fdb"), "catalogue");

    writeFile(dir + "/Base.new", "template");
    // The target's folder does not exist, so this time the copy fails on the target side rather
    // than the source.
    const auto missingFolder = CopyCatalogueTemplate(dir + "/Base.new", dir + "/no/such/folder/x.fdb");
    EXPECT_FALSE(missingFolder.ok);
    EXPECT_FALSE(missingFolder.error.isEmpty());
}

TEST(CatalogueFile, SameFileResolvesRelativeNamesAndLinks)
{
    const QString dir = vimbrel::test::makeTempFolder();
    writeFile(dir + "/a.fdb", "x");
    QFile::link(dir + "/a.fdb", dir + "/link.fdb");
    EXPECT_TRUE(SameFile(dir + "/a.fdb", dir + "/./a.fdb"));
    EXPECT_TRUE(SameFile(dir + "/a.fdb", dir + "/link.fdb"));
    EXPECT_FALSE(SameFile(dir + "/a.fdb", dir + "/b.fdb"));
    EXPECT_FALSE(SameFile(dir + "/b.fdb", dir + "/b.fdb"));
}
