// The manual page dorvanel-cli(1), rendered from the verb table.
#include "cli/CliTexts.h"

#include "Version.h"

namespace dv {

namespace {

// Text as roff shows it literally: backslashes and hyphens escaped, and a
// line never starting with a control character.
std::string roff(const std::string &text)
{
    // Each backslash becomes \e, which prints a backslash, and each hyphen becomes \-, the minus
    // sign, so "--db" renders as typed.
    std::string out;
    for (char ch : text) {
        if (ch == '\\')
            out += "\\e";
        else if (ch == '-')
            out += "\\-";
        else
            out += ch;
    }
    // A line that starts with "." or "'" is read by roff as a request. \& is a zero-width
    // character that keeps such a line as text. Only the start of the whole string is checked.
    if (!out.empty() && (out.front() == '.' || out.front() == '\''))
        out.insert(0, "\\&");
    return out;
}

// \fB switches to bold and \fR back to roman, around text that roff has already escaped.
std::string bold(const std::string &text) { return "\\fB" + roff(text) + "\\fR"; }

} // namespace

std::string cliManPage()
{
    // The header line holds the title, section 1, the release date, "Dorvanel" with the file
    // version, and the manual's name.
    std::string out = std::string(".TH DORVANEL\\-CLI 1 \"") + kReleaseDate + "\" \"Dorvanel " + kFileVersion
        + "\" \"User Commands\"\n"
          ".SH NAME\n"
          "dorvanel\\-cli \\- the Dorvanel event database without windows\n"
          ".SH SYNOPSIS\n";
    // Writes one synopsis line per verb, each ended by .br so the next starts on its own line,
    // then the generic --help and --version forms.
    for (const CliCommand &c : cliCommands())
        out += bold("dorvanel-cli") + ' ' + bold(c.name) + ' ' + roff(c.synopsis) + "\n.br\n";
    out += bold("dorvanel-cli") + " [\\fICOMMAND\\fR] " + bold("--help") + "\n.br\n" + bold("dorvanel-cli") + ' '
        + bold("--version") + '\n';
    out += ".SH DESCRIPTION\n"
           "\\fBdorvanel\\-cli\\fR does the database work of the Dorvanel program for set\\-up, scheduled and bulk "
           "runs: the same operations as the window, with every message the window would show in a box "
           "printed as a line.\n"
           "A command without \\fB\\-\\-db\\fR works on the database the settings name.\n"
           ".SH COMMANDS\n";
    // Each verb is a tagged paragraph with its name and synopsis as the tag. Its options are
    // nested tagged paragraphs inside .RS/.RE, which are left out when the verb has no options.
    for (const CliCommand &c : cliCommands()) {
        out += ".TP\n" + bold(c.name) + ' ' + roff(c.synopsis) + '\n' + roff(c.summary) + '\n';
        if (!c.options.empty()) {
            out += ".RS\n";
            for (const CliOption &o : c.options)
                out += ".TP\n" + bold(o.spelling) + '\n' + roff(o.description) + '\n';
            out += ".RE\n";
        }
    }
    out += ".SH OPTIONS\n"
           ".TP\n" + bold("--help") + "\n"
           "Show the commands, their options and exit statuses; after a command, that command only.\n"
           ".TP\n" + bold("--version") + "\n"
           "Show the version and its release date.\n"
           ".SH EXIT STATUS\n"
           "\\fB\\-\\-help\\fR and \\fB\\-\\-version\\fR exit with 0; an unknown command with 2.\n";
    // Verbs whose entry lists no exits are skipped, so this section names only the verbs that give
    // their statuses, each status on its own .br line.
    for (const CliCommand &c : cliCommands()) {
        if (c.exits.empty())
            continue;
        out += ".TP\n" + bold(c.name) + '\n';
        for (const CliExit &e : c.exits)
            out += ".br\n" + std::to_string(e.status) + "  " + roff(e.meaning) + '\n';
    }
    out += ".SH FILES\n"
           ".TP\n\\fI~/.config/Vorsholt/VidedorovIzarir.reg\\fR\n"
           "The settings, shared with the window program: the database folder and name, and what to do with a "
           "log file once it is read.\n"
           ".TP\n\\fI~/Documents/VidedorovIzarir/\\fR\n"
           "The working folder: the default database, \\fI__backup/\\fR for log files read clean, and the error "
           "log.\n"
           ".SH SEE ALSO\n"
           "\\fBdorvanel\\fR, the window program (\\fBdorvanel \\-\\-help\\fR).\n";
    return out;
}

} // namespace dv
