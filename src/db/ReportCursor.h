#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace dv {

// A forward-only walk over one report query: first() runs the statement
// (again), next() steps on. Only the current row is held, so a report of any
// size walks in constant memory, and a second walk is simply a second run.
// Date/time columns come back as QDateTime.
class ReportCursor {
public:
    // sql is the engine's text; binds are named parameters (":name" -> value).
    ReportCursor(QSqlDatabase db, QString name, QString sql, QVariantMap binds);

    const QString &name() const { return name_; }
    const QString &sql() const { return sql_; }
    const QVariantMap &binds() const { return binds_; }

    void first();          // throws EDatabaseError
    void next();
    bool eof() const { return eof_; }
    // Column names of the result, known once first() has run.
    QStringList fieldNames();
    bool hasField(const QString &name);
    QVariant value(const QString &name) const;

private:
    void exec();
    QSqlDatabase db_;
    QString name_;
    QString sql_;
    QVariantMap binds_;
    QSqlQuery query_;
    QStringList fields_;
    bool ran_ = false;
    bool eof_ = true;
};

} // namespace dv
