#include "db/SpaceReclaimer.h"

#include "core/Errors.h"
#include "db/L3Data.h"
#include "db/SqliteDialect.h"

#include <QScopeGuard>
#include <QSqlQuery>

#include <sqlite3.h>

namespace dv {

SpaceReclaimer::SpaceReclaimer(Connection &connection, QObject *parent)
    : QObject(parent), connection_(connection)
{
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (!step())
            stop();
        else
            timer_.setInterval(waiting_ ? 100 : 0); // no busy loop while a transaction is open
    });
}

bool SpaceReclaimer::shrinkable() const
{
    if (!connection_.connected())
        return false;
    QSqlQuery q(connection_.db());
    return q.exec(QStringLiteral("PRAGMA auto_vacuum")) && q.next() && q.value(0).toInt() == 2;
}

int SpaceReclaimer::freePages() const
{
    if (!connection_.connected())
        return 0;
    QSqlQuery q(connection_.db());
    if (q.exec(QStringLiteral("PRAGMA freelist_count")) && q.next())
        return q.value(0).toInt();
    return 0;
}

void SpaceReclaimer::start()
{
    if (running() || !shrinkable() || freePages() == 0)
        return;
    path_ = connection_.path();
    timer_.start(0);
}

void SpaceReclaimer::stop()
{
    timer_.stop();
    if (connection_.connected() && connection_.path() == path_) {
        // Moves the shrunken pages into the file and empties the write-ahead
        // log the delete filled; a reader elsewhere only makes it partial.
        QSqlQuery q(connection_.db());
        q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    Q_EMIT finished();
}

bool SpaceReclaimer::step()
{
    if (!connection_.connected() || (!path_.isEmpty() && connection_.path() != path_))
        return false; // the file was closed or another one opened
    QSqlQuery q(connection_.db());
    // Moving free pages needs no flush to the disk per page: a step lost to a
    // power cut leaves a sound file with the pages still free. The setting is
    // put back after the step.
    int synchronous = -1;
    if (q.exec(QStringLiteral("PRAGMA synchronous")) && q.next())
        synchronous = q.value(0).toInt();
    q.finish();
    if (synchronous > 1)
        q.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    const auto restore = qScopeGuard([&] {
        if (synchronous > 1)
            q.exec(QStringLiteral("PRAGMA synchronous = %1").arg(synchronous));
    });
    // Fails when a transaction of this connection is open: then wait for its end.
    waiting_ = !q.exec(QStringLiteral("BEGIN IMMEDIATE"));
    if (waiting_)
        return true;
    // Each step of the pragma frees one page; the driver would take only
    // the first, so the engine's handle runs it to its end.
    bool ok = false;
    try {
        sqlite3 *h = SqliteDialect::handle(connection_.db());
        const QByteArray text = QStringLiteral("PRAGMA incremental_vacuum(%1)").arg(kPagesPerStep).toUtf8();
        sqlite3_stmt *st = nullptr;
        ok = sqlite3_prepare_v2(h, text.constData(), -1, &st, nullptr) == SQLITE_OK;
        int rc = SQLITE_DONE;
        while (ok && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        ok = ok && rc == SQLITE_DONE;
        sqlite3_finalize(st);
    } catch (const EDatabaseError &) {
        ok = false;
    }
    ok = ok && q.exec(QStringLiteral("COMMIT"));
    if (!ok) {
        q.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    return freePages() > 0;
}

void SpaceReclaimer::finish()
{
    if (!shrinkable())
        return;
    path_ = connection_.path();
    int left = freePages();
    while (left > 0 && step()) {
        const int now = freePages();
        if (now >= left)
            break; // nothing moved: busy elsewhere; the pages stay free for reuse
        left = now;
    }
    stop();
}

} // namespace dv
