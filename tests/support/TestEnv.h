#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace dv {

namespace dvtest {

// The temporary home every test process runs in (HOME, XDG_CONFIG_HOME,
// XDG_RUNTIME_DIR, XDG_DATA_HOME point inside it). Documents is
// home() + "/Documents" and is NOT created: tests that need it make it.
QString home();
QString documents();

// Writes bytes to a file (parents created); returns the path.
QString writeFile(const QString &path, const QByteArray &bytes);
// The file's bytes; empty when it cannot be read.
QByteArray readFile(const QString &path);

// Runs statements on a database (a file path or a server URI) through a
// connection of its own (so it sees only committed rows) and returns the rows
// of the last statement. A statement that fails, or a database that does not
// open, fails the test.
QList<QVariantList> sqlRows(const QString &path, const QStringList &statements);

} // namespace dvtest

} // namespace dv
