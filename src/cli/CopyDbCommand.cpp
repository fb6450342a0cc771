// dorvanel-cli copy-db FROM TO: moves an office's data between a database
// file and a server database (either way), download numbers kept.
#include "cli/CliCommands.h"
#include "cli/CliSession.h"

#include "core/Errors.h"
#include "db/DatabaseCopy.h"
#include "db/DatabaseLocation.h"

#include <cstdio>

namespace dv {

namespace {

// Tables this big say how far the copy has gone, every this many rows.
constexpr qint64 kProgressStep = 100000;

} // namespace

int runCopyDb(const QStringList &args)
{
    if (args.size() != 2 || args[0].isEmpty() || args[1].isEmpty() || args[0].startsWith(u'-')
        || args[1].startsWith(u'-')) {
        std::fputs("usage: dorvanel-cli copy-db FROM TO\n"
                   "       FROM and TO are each a database file or a server URI (postgresql://user@host:port/dbname)\n",
                   stderr);
        return 2;
    }
    dv::DatabaseCopy copy;
    try {
        copy.openSource(args[0]);
        copy.openTarget(args[1]);
    } catch (const dv::Error &e) {
        cliComplain(e.message());
        return 2;
    }

    QString table;
    qint64 shown = 0;
    const auto progress = [&](const QString &name, qint64 done, qint64 total) {
        if (name != table) {
            table = name;
            shown = 0;
        }
        if (total < kProgressStep || done == shown || (done / kProgressStep == shown / kProgressStep && done != total))
            return;
        shown = done;
        std::fprintf(stderr, "%s: %lld of %lld rows\n", name.toLocal8Bit().constData(), static_cast<long long>(done),
                     static_cast<long long>(total));
        std::fflush(stderr);
    };
    try {
        for (const dv::DatabaseCopy::TableCount &t : copy.run(progress))
            std::fprintf(stdout, "%s: %lld rows\n", t.table.toLocal8Bit().constData(), static_cast<long long>(t.rows));
    } catch (const dv::Error &e) {
        cliComplain(e.message());
        return 1;
    }
    std::fprintf(stdout, "Copied %s to %s\n", dv::displayLocation(args[0]).toLocal8Bit().constData(),
                 dv::displayLocation(args[1]).toLocal8Bit().constData());
    return 0;
}

} // namespace dv
