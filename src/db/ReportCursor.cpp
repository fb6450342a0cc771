#include "db/ReportCursor.h"

#include "core/Errors.h"
#include "db/SqlValues.h"

#include <QSqlError>
#include <QSqlRecord>

namespace dv {

ReportCursor::ReportCursor(QSqlDatabase db, QString name, QString sql, QVariantMap binds)
    : db_(std::move(db)), name_(std::move(name)), sql_(std::move(sql)), binds_(std::move(binds))
{
}

void ReportCursor::exec()
{
    query_ = QSqlQuery(db_);
    query_.setForwardOnly(true);
    if (!query_.prepare(sql_))
        throw EDatabaseError(name_ + QStringLiteral(": ") + query_.lastError().text());
    for (auto it = binds_.cbegin(); it != binds_.cend(); ++it)
        query_.bindValue(it.key(), sqlvalues::toDb(it.value()));
    if (!query_.exec())
        throw EDatabaseError(name_ + QStringLiteral(": ") + query_.lastError().text());
    fields_.clear();
    const QSqlRecord rec = query_.record();
    for (int i = 0; i < rec.count(); ++i)
        fields_ << rec.fieldName(i);
    ran_ = true;
}

void ReportCursor::first()
{
    exec();
    eof_ = !query_.next();
}

void ReportCursor::next()
{
    if (!eof_)
        eof_ = !query_.next();
}

QStringList ReportCursor::fieldNames()
{
    if (!ran_)
        exec();
    return fields_;
}

bool ReportCursor::hasField(const QString &name)
{
    return fieldNames().contains(name, Qt::CaseInsensitive);
}

QVariant ReportCursor::value(const QString &name) const
{
    if (eof_)
        return {};
    // The first column of that name, as the joins name the key twice.
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].compare(name, Qt::CaseInsensitive) == 0) {
            const QVariant v = query_.value(i);
            return name.endsWith(QLatin1String("Date"), Qt::CaseInsensitive)
                    || name.compare(QLatin1String("DateTime"), Qt::CaseInsensitive) == 0
                ? sqlvalues::fromDbDateTime(v)
                : v;
        }
    return {};
}

} // namespace dv
