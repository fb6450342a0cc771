/*
 * Checks where report templates are looked for and how one is found. templateSearchFolders(dir)
 * lists the program folder first, then the share templates folder next to that folder's parent.
 * findTemplate(name, folders) returns the path in the first folder holding a regular file of that
 * name, or an empty string. The parameterised cases place the file in either place, both or
 * neither and check which path comes back. The last test shows that only bare file names are
 * looked up.
 */
#include "platform/TemplateFolder.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace dv {

namespace {

const QString kDwnl = QStringLiteral("Excavator Event Dwnl_Report.fr3");

TEST(TemplateFolder, ProgramFolderFirstThenShareBesideIt)
{
    // A trailing slash is dropped, and the share folder is built from the parent of the program
    // folder: /opt/dv/bin/ gives /opt/dv/share/dorvanel/templates.
    EXPECT_EQ(templateSearchFolders(QStringLiteral("/opt/dv/bin/")),
              (QStringList{QStringLiteral("/opt/dv/bin"), QStringLiteral("/opt/dv/share/dorvanel/templates")}));
    EXPECT_EQ(templateSearchFolders(QStringLiteral("/usr/bin")),
              (QStringList{QStringLiteral("/usr/bin"), QStringLiteral("/usr/share/dorvanel/templates")}));
    // With no argument, the running program's own folder comes first.
    EXPECT_EQ(templateSearchFolders().front(), QCoreApplication::applicationDirPath());
}

// Where the template file lies -> where it is found.
struct Case {
    const char *name;
    bool inProgram;
    bool inShare;
    const char *expectedFolder; // "bin", "share" or "" for not found
};

class TemplateLookup : public ::testing::TestWithParam<Case> {};

TEST_P(TemplateLookup, FindsTheFirstFolderHoldingTheFile)
{
    const Case &c = GetParam();
    QTemporaryDir root;
    const QString bin = root.path() + QStringLiteral("/bin");
    // This matches the second folder that templateSearchFolders(bin) yields, since bin's parent is
    // root.
    const QString share = root.path() + QStringLiteral("/share/dorvanel/templates");
    QDir().mkpath(bin);
    if (c.inProgram)
        dvtest::writeFile(bin + u'/' + kDwnl, "<report/>");
    if (c.inShare)
        dvtest::writeFile(share + u'/' + kDwnl, "<report/>");

    const QString found = findTemplate(kDwnl, templateSearchFolders(bin));
    const QString folder = QString::fromLatin1(c.expectedFolder);
    if (folder.isEmpty()) {
        EXPECT_TRUE(found.isEmpty()) << qPrintable(found);
    } else {
        EXPECT_EQ(found, (folder == QLatin1String("bin") ? bin : share) + u'/' + kDwnl);
    }
}

// The last lambda turns each case's name field into the test name.
INSTANTIATE_TEST_SUITE_P(Places, TemplateLookup,
                         ::testing::Values(Case{"BuildFolder", true, false, "bin"},
                                           Case{"Installed", false, true, "share"},
                                           Case{"ProgramFolderOverridesInstalled", true, true, "bin"},
                                           Case{"Nowhere", false, false, ""}),
                         [](const auto &p) { return std::string(p.param.name); });

TEST(TemplateFolder, AFolderOfTheTemplatesNameIsNotATemplate)
{
    QTemporaryDir root;
    // A folder named like the template sits in the first search folder and must be skipped, so the
    // lookup falls through to share.
    QDir(root.path()).mkpath(kDwnl);
    const QString share = root.path() + QStringLiteral("/share");
    dvtest::writeFile(share + u'/' + kDwnl, "<report/>");
    EXPECT_EQ(findTemplate(kDwnl, {root.path(), share}), share + u'/' + kDwnl);
}

TEST(TemplateFolder, OnlyBareFileNamesAreLookedUp)
{
    QTemporaryDir root;
    const QString bin = root.path() + QStringLiteral("/bin");
    QDir().mkpath(bin);
    dvtest::writeFile(root.path() + QStringLiteral("/secret.fr3"), "x");
    // Paths that climb out of a folder, absolute paths, dot entries and an empty name all give an
    // empty result, even though ../secret.fr3 exists relative to bin.
    for (const QString &name : {QStringLiteral("../secret.fr3"), root.path() + QStringLiteral("/secret.fr3"),
                                QStringLiteral(".."), QStringLiteral("."), QString()})
        EXPECT_TRUE(findTemplate(name, {bin}).isEmpty()) << qPrintable(name);
}

} // namespace

} // namespace dv
