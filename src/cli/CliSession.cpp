/*
 * Holds the pieces the database verbs share: error lines on standard error, a strict yyyy/MM/dd
 * day parser, and CliSession. CliSession's members are initialised in declaration order, and each
 * after the registry is built from those before it. open connects to the location
 * cliDatabaseLocation chooses and turns a dv::Error into a printed line.
 */
#include "cli/CliSession.h"

#include "core/Errors.h"

#include <QRegularExpression>

namespace dv {

void cliComplain(const QString &text) { std::fprintf(stderr, "dorvanel-cli: %s\n", text.toLocal8Bit().constData()); }

std::optional<QDate> parseCliDay(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{4})/(\\d{2})/(\\d{2})$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // The pattern checks only the shape; QDate refuses a day like 31 in a 30-day month.
    if (!d.isValid() || d.year() < 1)
        return std::nullopt;
    return d;
}

CliSession::CliSession(std::FILE *boxes)
    : prompter(boxes)
    , info(registry, prompter)
    , db(info, prompter)
{
    info.RegPath = QString::fromLatin1(kSettingsKeyPath);
}

bool CliSession::open(const QString &given)
{
    try {
        db.OpenDBConnection(cliDatabaseLocation(info, given));
        return true;
    } catch (const dv::Error &e) {
        cliComplain(e.message());
        return false;
    }
}

} // namespace dv
