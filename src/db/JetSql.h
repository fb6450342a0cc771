#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace dv {

// Rewrites the Jet SQL texts the program builds into SQL the embedded engine
// accepts, so the texts in the code stay as they were written for Jet:
//   FORMAT(x, 'yyyy/MM/dd')  ->  strftime('%Y/%m/%d', x)
//   FORMAT(col, 'yyyy/MM/dd') BETWEEN 'day' AND 'day'  ->  a range test on col
//                            that an index serves (DayRange.h)
//   delete * from            ->  delete from
//   "text"                   ->  'text'      (Jet quotes strings with ")
//   [name]                   ->  "name"      (Jet quotes names with [])
// Everything else (BETWEEN, NOT IN (select ...), nested INNER JOIN, named
// parameters) passes through unchanged. Works on tokens, so nothing inside a
// string literal is ever rewritten.
class JetSql {
public:
    // Throws EDatabaseError for an unterminated literal or a FORMAT pattern
    // the engine cannot express.
    static QString toSqlite(const QString &jet);
    // The same rewrite with the engine's own date formatting: `format` gets
    // the value's text (already rewritten) and the Jet pattern.
    // `quote`, when given, quotes a [name] as the engine finds it.
    using FormatDate = std::function<QString(const QString &value, const QString &jetPattern)>;
    using QuoteName = std::function<QString(const QString &name)>;
    static QString rewrite(const QString &jet, const FormatDate &format, const QuoteName &quote = {});
    // Names of the named parameters (":name") of a text, without the colon.
    static QStringList parameters(const QString &sql);
    // A Jet/VB date pattern as strftime text ("yyyy/MM/dd" -> "%Y/%m/%d").
    static QString strftimePattern(const QString &jetPattern);

    // A Jet/VB date pattern in another engine's format language: each of the
    // specifiers yyyy, mm, dd, hh, nn, ss (any case) becomes its entry of
    // `specifiers`, every other character goes through `literal`. A letter
    // outside a specifier cannot be expressed: throws EDatabaseError.
    struct DateSpecifiers {
        const char *year, *month, *day, *hour, *minute, *second;
    };
    static QString translateDatePattern(const QString &jetPattern, const DateSpecifiers &specifiers,
                                        const std::function<QString(QChar)> &literal);
};

} // namespace dv
