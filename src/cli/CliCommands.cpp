#include "cli/CliCommands.h"

namespace dv {

const std::vector<CliCommand> &cliCommands()
{
    static const std::vector<CliCommand> commands{
        {"create-db", "PATH", "Create an empty database file (refuses an existing file).", &runCreateDb},
        {"import", "[--db PATH] [--keep] [--suppress-warnings] FILE...",
         "Read log files into the database, one download per file.", &runImport},
        {"decode-record", "[--crane-type NAME] WORD...",
         "Decode one display-unit record as the event writer would store it.", &runDecodeRecord},
        {"clear", "--from yyyy/MM/dd --to yyyy/MM/dd [--db PATH]",
         "Delete the events of a date range, then the downloads left without events.", &runClear},
        {"report", "[--db PATH] (--download N | --all) [--from yyyy/MM/dd --to yyyy/MM/dd] --pdf OUT.pdf [--template-dir DIR]",
         "Write the event report of one download or of all registered units to a PDF.", &runReport},
    };
    return commands;
}

} // namespace dv
