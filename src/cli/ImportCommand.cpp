// dorvanel-cli import [--db PATH] [--keep] [--again] [--wait SECONDS] [--suppress-warnings] FILE...:
// the Read Log File command without windows; every box is a line on stdout.
#include "cli/CliCommands.h"
#include "cli/CliSession.h"

#include "core/Errors.h"
#include "db/L3Data.h"
#include "import/ImportState.h"
#include "import/ReadLogFile.h"
#include "settings/L3Registry.h"

#include <QDir>

#include <csignal>
#include <cstdio>
#include <exception>

namespace dv {

namespace {

int usage(const char *why)
{
    std::fprintf(stderr, "dorvanel-cli import: %s\n"
                         "usage: dorvanel-cli import [--db PATH] [--keep] [--again] [--wait SECONDS] [--suppress-warnings] FILE...\n",
                 why);
    return 2;
}

// A point at which the program stops itself with SIGKILL, named in
// DORVANEL_KILL_AT, so tests can crash a real import exactly there: "stored"
// (the file's rows committed, its backup or deletion not begun), "copying"
// (a backup across file systems partly copied), "copied" (copied and on
// disk, not yet renamed) or "renamed" (the backup in place, the original not
// yet removed). Unset, nothing happens.
class KillPoint {
public:
    KillPoint() : at_(qgetenv("DORVANEL_KILL_AT")) {}
    void reached(const char *point) const
    {
        if (!at_.isEmpty() && at_ == point)
            ::raise(SIGKILL);
    }
    bool set() const { return !at_.isEmpty(); }

private:
    QByteArray at_;
};

// Remembers which file is being read, so an error can name it.
class CurrentFile : public ImportObserver {
public:
    explicit CurrentFile(const KillPoint &kill) : kill_(kill) {}
    void fileStarted(const QString &fileName) override { name = fileName; }
    void fileStored(const QString &) override { kill_.reached("stored"); }
    QString name;

private:
    const KillPoint &kill_;
};

struct Options {
    QString dbPath;
    bool keep = false;
    bool again = false;
    int waitSeconds = 120; // for another import into the same database to finish
    bool suppressWarnings = false;
    QStringList files;
};

// Empty text when the arguments are fine, else what is wrong with them.
const char *parse(const QStringList &args, Options &o)
{
    bool optionsEnd = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (optionsEnd || !a.startsWith(u'-') || a == QLatin1String("-")) {
            o.files << a;
        } else if (a == QLatin1String("--")) {
            optionsEnd = true;
        } else if (a == QLatin1String("--db")) {
            if (++i >= args.size() || args[i].isEmpty())
                return "--db needs a database file";
            o.dbPath = args[i];
        } else if (a.startsWith(QLatin1String("--db="))) {
            o.dbPath = a.mid(5);
            if (o.dbPath.isEmpty())
                return "--db needs a database file";
        } else if (a == QLatin1String("--keep")) {
            o.keep = true;
        } else if (a == QLatin1String("--wait")) {
            bool ok = false;
            o.waitSeconds = ++i < args.size() ? args[i].toInt(&ok) : -1;
            if (!ok || o.waitSeconds < 0 || o.waitSeconds > 86400)
                return "--wait needs a number of seconds";
        } else if (a == QLatin1String("--again")) {
            o.again = true;
        } else if (a == QLatin1String("--suppress-warnings")) {
            o.suppressWarnings = true;
        } else {
            return "unknown option";
        }
    }
    if (o.files.isEmpty())
        return "no log file given";
    return "";
}

} // namespace

int runImport(const QStringList &args)
{
    Options o;
    if (const char *why = parse(args, o); *why)
        return usage(why);

    CliSession session(stdout);
    tInfo &info = session.info;
    TdmDataBase &db = session.db;

    try {
        const QString path = cliDatabaseLocation(info, o.dbPath);
        db.OpenDBConnection(path);
        db.SetBusyWait(o.waitSeconds * 1000);
        // Both tables must be there before any file is touched.
        db.L3EventTbl.open();
        db.L3EventTbl.close();
        db.L3DownLoadTbl.open();
        db.CheckImportTables();
    } catch (const dv::Error &e) {
        cliComplain(e.message());
        return 2;
    }

    ImportState state;
    ReadLogFileCommand command(db, info, session.prompter, state);
    command.setKeepFiles(o.keep);
    command.setSuppressWarnings(o.suppressWarnings);
    command.setReadAgain(o.again);
    const KillPoint kill;
    if (kill.set())
        command.setMoveHook([&kill](MoveStep step) {
            kill.reached(step == MoveStep::Copying ? "copying" : step == MoveStep::Copied ? "copied" : "renamed");
        });
    CurrentFile current(kill);
    try {
        return command.run(o.files, &current) ? 0 : 1;
    } catch (const dv::Error &e) {
        cliComplain(current.name + QStringLiteral(": ") + e.className() + QStringLiteral(": ") + e.message());
    } catch (const std::exception &e) {
        cliComplain(current.name + QStringLiteral(": ") + QString::fromLocal8Bit(e.what()));
    }
    return 1;
}

} // namespace dv
