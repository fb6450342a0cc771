#pragma once

#include "db/ForwardCursor.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>

namespace dv {

class SqlDialect;

// A report query walked row by row over the data layer's forward cursor:
// first() runs the statement (again), next() steps on. Only one batch of rows
// is held, so a report of any size walks in constant memory, and a second
// walk is simply a second run. Date/time columns come back as QDateTime.
class ReportCursor {
public:
    // sql is the engine's text with positional parameters (?) taking params.
    ReportCursor(QSqlDatabase db, const SqlDialect &dialect, QString name, QString sql, QVariantList params);
    ~ReportCursor();

    const QString &name() const { return name_; }
    const QString &sql() const { return sql_; }
    const QVariantList &params() const { return params_; }

    void first();          // throws EDatabaseError
    void next();           // throws EDatabaseError
    bool eof() const { return eof_; }
    // Column names of the result.
    QStringList fieldNames();
    QVariant value(const QString &name) const;

private:
    void fetch();
    QSqlDatabase db_;
    const SqlDialect &dialect_;
    QString name_;
    QString sql_;
    QVariantList params_;
    std::unique_ptr<ForwardCursor> cursor_;
    QList<bool> dateColumns_;
    int row_ = 0;
    bool eof_ = true;
};

} // namespace dv
