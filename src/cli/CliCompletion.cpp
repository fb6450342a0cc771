// Bash completion for dorvanel-cli, rendered from the verb table.
#include "cli/CliTexts.h"

namespace dv {

// Collects, from the verb table, the words for the first argument (every verb plus --help and
// --version) and one case arm per verb that names its options, with --help first.
std::string cliBashCompletion()
{
    std::string names = "--help --version";
    std::string cases;
    for (const CliCommand &c : cliCommands()) {
        names += ' ' + std::string(c.name);
        std::string options = "--help";
        for (const CliOption &o : c.options)
            options += ' ' + optionName(o);
        cases += "        " + std::string(c.name) + ") options='" + options + "' ;;\n";
    }
    // After the verb, a word starting with "-" completes from that verb's options, and any other
    // word completes as a file name. An unknown verb matches no arm, so its option list stays
    // empty.
    return "# bash completion for dorvanel-cli\n"
           "_dorvanel_cli()\n"
           "{\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]}\n"
           "    if [ \"$COMP_CWORD\" -eq 1 ]; then\n"
           "        COMPREPLY=($(compgen -W '" + names + "' -- \"$cur\"))\n"
           "        return\n"
           "    fi\n"
           "    local options=''\n"
           "    case ${COMP_WORDS[1]} in\n" + cases +
           "    esac\n"
           "    if [[ $cur == -* ]]; then\n"
           "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
           "    else\n"
           "        compopt -o filenames 2>/dev/null\n"
           "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
           "    fi\n"
           "}\n"
           "complete -F _dorvanel_cli dorvanel-cli\n";
}

} // namespace dv
