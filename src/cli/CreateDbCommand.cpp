// dorvanel-cli create-db PATH|URI: makes a new, empty event database file,
// or the tables of one in an empty database on a server.
#include "cli/CliCommands.h"

#include "core/Errors.h"
#include "db/CreateDatabase.h"
#include "db/DatabaseLocation.h"

#include <cstdio>

namespace dv {

int runCreateDb(const QStringList &args)
{
    if (args.size() != 1 || args.front().isEmpty() || args.front().startsWith(u'-')) {
        std::fputs("usage: dorvanel-cli create-db PATH|postgresql://USER@HOST:PORT/DBNAME\n", stderr);
        return 2;
    }
    try {
        dv::createDatabase(args.front());
    } catch (const dv::Error &e) {
        std::fprintf(stderr, "dorvanel-cli: %s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    std::fprintf(stdout, "Created %s\n", dv::displayLocation(args.front()).toLocal8Bit().constData());
    return 0;
}

} // namespace dv
