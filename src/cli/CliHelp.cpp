// The help texts of dorvanel-cli.
#include "cli/CliTexts.h"

namespace dv {

namespace {

// Appends one verb's entry: a usage line, its summary, and each option spelling with its
// description indented below it. The "Exit status:" block is written only when the entry lists
// exits.
void describe(std::string &out, const CliCommand &c)
{
    out += "  dorvanel-cli " + std::string(c.name) + ' ' + c.synopsis + "\n      " + c.summary + '\n';
    for (const CliOption &o : c.options)
        out += "      " + std::string(o.spelling) + "\n          " + o.description + '\n';
    if (!c.exits.empty()) {
        out += "      Exit status:\n";
        for (const CliExit &e : c.exits)
            out += "          " + std::to_string(e.status) + "  " + e.meaning + '\n';
    }
}

} // namespace

std::string cliHelp()
{
    std::string out = "usage: dorvanel-cli COMMAND [ARGUMENT...]\n"
                      "       dorvanel-cli [COMMAND] --help\n"
                      "       dorvanel-cli --version\n"
                      "The Dorvanel event database without windows.\n\nCommands:\n";
    for (const CliCommand &c : cliCommands())
        describe(out, c);
    return out;
}

// This is the same entry that describe writes for the verb inside cliHelp, on its own.
std::string cliCommandHelp(const CliCommand &command)
{
    std::string out;
    describe(out, command);
    return out;
}

std::string optionName(const CliOption &option)
{
    const std::string spelling = option.spelling;
    // Cuts the spelling at its first space, "=" or "[". With none of these, npos keeps the whole
    // spelling, so "--keep" stays "--keep" and "--db=PATH" gives "--db".
    return spelling.substr(0, spelling.find_first_of(" =["));
}

} // namespace dv
