/*
 * Builds the --version line and answers --help and --version for the window program from its
 * argument list, before anything else starts.
 */
#include "core/ProgramInfo.h"

#include "Version.h"

namespace dv {

std::string versionLine(std::string_view program)
{
    // The name, a space, the version and the release date in parentheses, ending in a newline.
    return std::string(program) + ' ' + kFileVersion + " (" + kReleaseDate + ")\n";
}

std::optional<InfoAnswer> programInfoOption(const std::vector<std::string_view> &args)
{
    for (std::string_view a : args) {
        // Only options before -- are looked at, and the first --help or --version found decides.
        if (a == "--") // what follows belongs to the toolkit, not to us
            break;
        if (a == "--version")
            return InfoAnswer{0, versionLine("dorvanel")};
        if (a == "--help")
            return InfoAnswer{0, "usage: dorvanel [--help | --version]\n"
                                 "Starts the Dorvanel window: import logger files from a USB stick,\n"
                                 "browse the downloads, keep the unit register, print reports.\n"
                                 "The same database work without windows: dorvanel-cli --help.\n"};
    }
    return std::nullopt;
}

} // namespace dv
