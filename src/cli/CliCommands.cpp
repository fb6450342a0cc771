/*
 * Defines the command-line tool's table of subcommands, one entry per command giving, in order,
 * its name, an argument synopsis, a one-line description, the function that runs it, its options
 * each paired with a help text, and its exit codes each paired with a meaning. The table is built
 * on the first call to cliCommands, and the same vector is handed to every caller, so the order
 * written here is the order they see. In the synopses, square brackets mark optional parts and
 * parentheses with '|' mark a required choice, as in '(--download N | --all)'. Every entry lists
 * exactly the codes 0, 1 and 2, with 2 always covering usage errors.
 */
#include "cli/CliCommands.h"

namespace dv {

// Returns a reference to a function-local static: C++ initialises it exactly once, even when first
// calls run concurrently, and it lives until the program ends, so callers may keep the reference.
const std::vector<CliCommand> &cliCommands()
{
    // Entries whose options are {}, create-db and copy-db, take only positional arguments. The
    // exit-code texts restate what the run functions return. runClear, for one, returns 2 when its
    // arguments do not parse or the database or its tables cannot be opened, 1 when a delete fails
    // or a dv::Error escapes the clearing, and 0 otherwise, which is what the clear entry says;
    // changing either side means changing the other. Each option text begins with the flag and its
    // placeholder exactly as the synopsis writes them, such as '--db PATH'.
    static const std::vector<CliCommand> commands{
        {"create-db", "PATH|URI", "Create an empty database file (refuses an existing file), or the tables in an empty server database (postgresql://USER@HOST:PORT/DBNAME).", &runCreateDb,
         {},
         {{0, "the database was created"},
          {1, "the file already exists or cannot be written"},
          {2, "usage error"}}},
        {"import", "[--db PATH] [--keep] [--again] [--wait SECONDS] [--suppress-warnings] FILE...",
         "Read log files into the database, one download per file.", &runImport,
         {{"--db PATH", "the database file or server URI (postgresql://USER@HOST:PORT/DBNAME) to import into; default: the one the settings name"},
          {"--keep", "leave every file where it is, even when the settings say to back it up or delete it"},
          {"--again", "read a file the database already holds again, without asking"},
          {"--wait SECONDS", "how long to wait for another import into the same database to finish; default 120"},
          {"--suppress-warnings", "do not report damaged records one by one (the Suppress Warnings setting, for this run only)"}},
         {{0, "every file was read clean"},
          {1, "a file reported a problem, or an error ended the run"},
          {2, "usage error, or the database cannot be opened"}}},
        {"decode-record", "[--crane-type NAME] WORD...",
         "Decode one display-unit record as the event writer would store it.", &runDecodeRecord,
         {{"--crane-type NAME", "the machine type whose event texts apply, by name (such as HydLC) or ordinal "
                                "0 to 255; default HydPT"}},
         {{0, "the record decodes to an event that would be stored"},
          {1, "the record's date is invalid, so it would not be stored"},
          {2, "usage error: an unknown option or machine type, a word that is not a number, or more than "
              "eight words"}}},
        {"clear", "--from yyyy/MM/dd --to yyyy/MM/dd [--db PATH]",
         "Delete the events of a date range, then the downloads left without events.", &runClear,
         {{"--from yyyy/MM/dd", "the first day whose events are deleted"},
          {"--to yyyy/MM/dd", "the last day whose events are deleted (both days included)"},
          {"--db PATH", "the database file or server URI (postgresql://USER@HOST:PORT/DBNAME) to clear; default: the one the settings name"}},
         {{0, "the records of the range were deleted (or there were none)"},
          {1, "a delete failed, or an error ended the run"},
          {2, "usage error, or the database cannot be opened"}}},
        {"report", "[--db PATH] (--download N | --all) [--from yyyy/MM/dd --to yyyy/MM/dd] --pdf OUT.pdf [--template-dir DIR]",
         "Write the event report of one download or of all registered units to a PDF.", &runReport,
         {{"--db PATH", "the database file or server URI (postgresql://USER@HOST:PORT/DBNAME) to report from; default: the one the settings name"},
          {"--download N", "the events of download N"},
          {"--all", "the events of every download of every registered unit"},
          {"--from yyyy/MM/dd", "with --to: only events of these days (both included)"},
          {"--to yyyy/MM/dd", "the last day of the range"},
          {"--pdf OUT.pdf", "the PDF to write; written beside it first, so a failure never leaves half a file"},
          {"--template-dir DIR", "where the report templates are; default: beside the program, then its share folder"}},
         {{0, "the report was written"},
          {1, "nothing to print, or a template is missing or broken, or the file cannot be written"},
          {2, "usage error, or the database cannot be opened"}}},
        {"export",
         "[--db PATH] (--download N | --from yyyy/MM/dd --to yyyy/MM/dd | --all) (--csv OUT | --xlsx OUT)",
         "Write the loads of a download, a range of days or the whole database to CSV ('-': standard output) "
         "or an Excel workbook.",
         &runExport,
         {{"--db PATH", "the database file or server URI (postgresql://USER@HOST:PORT/DBNAME) to export from; default: the one the settings name"},
          {"--download N", "the loads of download N"},
          {"--from yyyy/MM/dd", "with --to: the loads of these days (both included)"},
          {"--to yyyy/MM/dd", "the last day of the range"},
          {"--all", "every load of the database"},
          {"--csv OUT", "write CSV to OUT ('-': standard output, without a byte-order mark)"},
          {"--xlsx OUT", "write an Excel workbook to OUT"}},
         {{0, "the file was written"},
          {1, "nothing to export, or the file cannot be written; no file is left"},
          {2, "usage error, or the database cannot be opened"}}},
        {"summary",
         "--from yyyy/MM/dd --to yyyy/MM/dd [--db PATH] [--unit SERIAL] [--by day|shift] [--shifts HH:mm[,HH:mm...]] "
         "[--csv OUT | --pdf OUT] [--template-dir DIR]",
         "Loads and tonnes per unit and production day or shift, as text, CSV or the production report's PDF.",
         &runSummary,
         {{"--from yyyy/MM/dd", "the first production day"},
          {"--to yyyy/MM/dd", "the last production day (both days included)"},
          {"--db PATH", "the database file or server URI (postgresql://USER@HOST:PORT/DBNAME) to read; default: the one the settings name"},
          {"--unit SERIAL", "only the loads of this unit"},
          {"--by day|shift", "one row per unit and production day (default) or per shift"},
          {"--shifts HH:mm[,HH:mm...]", "the shift starts for this run instead of the Shift Starts setting"},
          {"--csv OUT", "write the table as CSV; written beside it first, so a failure never leaves half a file"},
          {"--pdf OUT", "write the production report as PDF; written beside it first, so a failure never leaves "
                        "half a file"},
          {"--template-dir DIR", "with --pdf: where the report templates are; default: beside the program, then its "
                                 "share folder"}},
         {{0, "the table was printed or written"},
          {1, "the range holds no loads, the report's template is missing or broken, or the file cannot be written"},
          {2, "usage error, or the database cannot be opened"}}},
        {"copy-db", "FROM TO",
         "Copy every table of one database into a new or empty one, download numbers kept; each of FROM and TO is "
         "a database file or a server URI (postgresql://user@host:port/dbname).",
         &runCopyDb,
         {},
         {{0, "every row was copied"},
          {1, "TO already holds data, or a row was refused; nothing was written to TO"},
          {2, "usage error, or a database cannot be opened"}}},
    };
    // The vector is const and is never rebuilt, so every call returns the same object with the
    // same contents.
    return commands;
}

} // namespace dv
