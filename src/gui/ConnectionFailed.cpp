/*
 * Builds the text of the connection-failure warning: a fixed first line, one sentence of reason,
 * and the hint to load a database file.
 */
#include "gui/ConnectionFailed.h"

#include "core/Errors.h"
#include "db/DatabaseDiagnosis.h"
#include "settings/L3Registry.h"

#include <QDir>

namespace dv {

QString connectionFailedText(tInfo &info, const QString &failure)
{
    QString why;
    try {
        // A server's own failure says what is wrong; only a file is examined.
        if (info.databaseServer().isEmpty())
            why = databaseProblem(info.text(ivDATABASEPATH) + QDir::separator() + info.text(ivDATABASENAME));
    } catch (const Error &e) {
        // A setting that cannot be read becomes the reason itself instead of escaping to the
        // caller.
        why = QStringLiteral("A database setting cannot be read: ") + e.message() + QLatin1Char('.');
    }
    // The reason comes from the file diagnosis if there is one, else from failure with a full stop
    // added, else from a generic sentence.
    if (why.isEmpty())
        why = failure.isEmpty() ? QStringLiteral("The database could not be opened.") : failure + QLatin1Char('.');
    return QStringLiteral("Connection to DataBase Failed\n") + why
        + QStringLiteral(" Choose a database with DataBase \u2192 Load Database File.");
}

} // namespace dv
