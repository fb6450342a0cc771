/*
 * Tests the early command-line answers. versionLine prints the program name with the version and
 * release date. programInfoOption answers --version and --help wherever they stand with status 0
 * and text, and returns nothing for the other arguments tried here, so the program starts.
 */
#include "core/ProgramInfo.h"

#include "Version.h"

#include <gtest/gtest.h>

namespace dv {

namespace {

using Args = std::vector<std::string_view>;

TEST(ProgramInfo, VersionLineNamesProgramVersionAndDate)
{
    EXPECT_EQ(versionLine("dorvanel-cli"),
              std::string("dorvanel-cli ") + kFileVersion + " (" + kReleaseDate + ")\n");
}

TEST(ProgramInfo, VersionAndHelpAreAnsweredWhereverTheyStand)
{
    for (const Args &args : {Args{"--version"}, Args{"-platform", "offscreen", "--version"}}) {
        const auto a = programInfoOption(args);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->status, 0);
        EXPECT_EQ(a->text, versionLine("dorvanel"));
    }
    const auto help = programInfoOption({"--help"});
    ASSERT_TRUE(help);
    EXPECT_EQ(help->status, 0);
    EXPECT_EQ(help->text.rfind("usage: dorvanel", 0), 0u) << help->text;
}

TEST(ProgramInfo, AnythingElseStartsTheProgram)
{
    // Near misses and a -- separator in front of --version all count as ordinary arguments. The
    // last argument is printed to name the failing case.
    for (const Args &args : {Args{}, Args{"-platform", "xcb"}, Args{"--versions"}, Args{"-version"},
                             Args{"--", "--version"}})
        EXPECT_FALSE(programInfoOption(args)) << (args.empty() ? "" : args.back());
}

} // namespace

} // namespace dv
