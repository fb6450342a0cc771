// dorvanel-cli clear --from yyyy/MM/dd --to yyyy/MM/dd [--db PATH]: clearing
// old records without windows, for scheduled pruning. The boxes' texts are
// lines on stdout; the engine's reason for a failed delete goes to stderr.
#include "cli/CliCommands.h"
#include "cli/CliSession.h"

#include "core/Errors.h"
#include "db/RecordClearing.h"

#include <QDate>

#include <cstdio>
#include <optional>

namespace dv {

namespace {

int usage(const QString &why)
{
    std::fprintf(stderr, "dorvanel-cli clear: %s\n"
                         "usage: dorvanel-cli clear --from yyyy/MM/dd --to yyyy/MM/dd [--db PATH]\n",
                 why.toLocal8Bit().constData());
    return 2;
}

struct Options {
    QString dbPath;
    std::optional<QDate> from, to;
};

// Empty text when the arguments are fine, else what is wrong with them.
QString parse(const QStringList &args, Options &o)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString name = args[i];
        QString value;
        const qsizetype eq = name.indexOf(u'=');
        if (name.startsWith(QLatin1String("--")) && eq > 0) {
            value = name.mid(eq + 1);
            name = name.left(eq);
        } else if (name == QLatin1String("--db") || name == QLatin1String("--from") || name == QLatin1String("--to")) {
            if (++i >= args.size())
                return name + QStringLiteral(" needs a value");
            value = args[i];
        } else {
            return QStringLiteral("unknown argument '") + name + u'\'';
        }
        if (name == QLatin1String("--db")) {
            if (value.isEmpty())
                return QStringLiteral("--db needs a database file");
            o.dbPath = value;
        } else if (name == QLatin1String("--from") || name == QLatin1String("--to")) {
            const std::optional<QDate> day = parseCliDay(value);
            if (!day)
                return u'\'' + value + QStringLiteral("' is not a date of the form yyyy/MM/dd");
            (name == QLatin1String("--from") ? o.from : o.to) = day;
        } else {
            return QStringLiteral("unknown option '") + name + u'\'';
        }
    }
    if (!o.from)
        return QStringLiteral("--from is missing");
    if (!o.to)
        return QStringLiteral("--to is missing");
    return {};
}

} // namespace

int runClear(const QStringList &args)
{
    Options o;
    if (const QString why = parse(args, o); !why.isEmpty())
        return usage(why);

    CliSession session(stdout);
    TdmDataBase &db = session.db;
    if (!session.open(o.dbPath))
        return 2;
    try {
        // Both tables must be there before anything is deleted.
        db.L3EventTbl.open();
        db.L3DownLoadTbl.open();
    } catch (const dv::Error &e) {
        cliComplain(e.message());
        return 2;
    }

    dv::RecordClearing clearing(db, session.prompter);
    clearing.setErrorSink([](const QString &why) { cliComplain(why); });
    try {
        const dv::RecordClearing::Result r = clearing.run(*o.from, *o.to);
        // No event loop to wait for: the freed space is given back now.
        if (r.events > 0)
            db.ReclaimFreeSpace(true);
        return r.failed() ? 1 : 0;
    } catch (const dv::Error &e) {
        cliComplain(e.className() + QStringLiteral(": ") + e.message());
    }
    return 1;
}

} // namespace dv
