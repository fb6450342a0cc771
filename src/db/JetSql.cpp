/*
 * Turns Jet SQL text into text for another engine by splitting it into tokens and joining them
 * again. tokenize keeps every character, whitespace included, so any token that is not replaced is
 * copied exactly as written. Only double-quoted strings, [names], "delete * from" and FORMAT calls
 * are replaced, and nothing inside a literal is ever matched as a keyword. rewrite handles FORMAT
 * through rewriteDayBetween, then rewriteFormat, and each of these calls rewrite again on the
 * tokens inside the call. Date patterns go through translateDatePattern, which toSqlite gives
 * strftime specifiers.
 */
#include "db/JetSql.h"

#include "core/Errors.h"
#include "db/DayRange.h"

#include <QVector>

namespace dv {

namespace {

// Runs of whitespace are tokens too, so the rewritten text keeps its original layout.
enum class Tok { Space, Ident, Number, SingleStr, DoubleStr, Bracket, Param, Punct };

struct Token {
    Tok kind;
    QString text; // exactly as written
};

bool isIdentStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isIdentPart(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// Splits the text into tokens whose texts joined together give back `s` exactly. For example,
// "delete * from [T]" becomes Ident "delete", Space, Punct "*", Space, Ident "from", Space,
// Bracket "[T]".
QVector<Token> tokenize(const QString &s)
{
    QVector<Token> out;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        const qsizetype start = i;
        if (c.isSpace()) {
            while (i < n && s[i].isSpace())
                ++i;
            out.push_back({Tok::Space, s.mid(start, i - start)});
        } else if (isIdentStart(c)) {
            while (i < n && isIdentPart(s[i]))
                ++i;
            out.push_back({Tok::Ident, s.mid(start, i - start)});
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            while (i < n && (s[i].isLetterOrNumber() || s[i] == u'.'))
                ++i;
            out.push_back({Tok::Number, s.mid(start, i - start)});
        } else if (c == u'\'' || c == u'"') {
            // A doubled quote inside the literal stands for one quote.
            ++i;
            // In 'it''s' the doubled quote is stepped over in one move of two characters. The
            // token keeps the text as written, with the quotes still doubled.
            bool closed = false;
            while (i < n) {
                if (s[i] == c) {
                    if (i + 1 < n && s[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                ++i;
            }
            if (!closed)
                throw EDatabaseError(QStringLiteral("Unterminated string in SQL: ") + s);
            out.push_back({c == u'\'' ? Tok::SingleStr : Tok::DoubleStr, s.mid(start, i - start)});
        } else if (c == u'[') {
            // There is no escape inside brackets: the first ']' always ends the name.
            const qsizetype close = s.indexOf(u']', i);
            if (close < 0)
                throw EDatabaseError(QStringLiteral("Unterminated [name] in SQL: ") + s);
            i = close + 1;
            out.push_back({Tok::Bracket, s.mid(start, i - start)});
        } else if (c == u':' && i + 1 < n && isIdentStart(s[i + 1])) {
            ++i;
            while (i < n && isIdentPart(s[i]))
                ++i;
            out.push_back({Tok::Param, s.mid(start, i - start)});
        } else {
            ++i;
            // Every Punct token is a single character, so "<>" becomes two tokens. The matching of
            // parentheses and commas below relies on this.
            out.push_back({Tok::Punct, QString(c)});
        }
    }
    return out;
}

// Removes the outer quotes and turns each doubled quote into one, so 'it''s' gives it's. The token
// must be a closed string of at least two characters.
QString literalValue(const Token &t)
{
    const QChar q = t.text.front();
    QString inner = t.text.mid(1, t.text.size() - 2);
    inner.replace(QString(2, q), QString(q));
    return inner;
}

// The reverse of literalValue for single quotes: it's gives 'it''s'.
QString singleQuoted(const QString &value)
{
    QString v = value;
    v.replace(u'\'', QStringLiteral("''"));
    return u'\'' + v + u'\'';
}

bool identIs(const Token &t, const char *word)
{
    return t.kind == Tok::Ident && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Returns `end` when nothing but spaces is left.
qsizetype skipSpace(const QVector<Token> &t, qsizetype i, qsizetype end)
{
    while (i < end && t[i].kind == Tok::Space)
        ++i;
    return i;
}

// The engine's date formatting and, when given, its quoting of a [name].
struct EngineText {
    JetSql::FormatDate format;
    JetSql::QuoteName quote;
};

QString rewrite(const QVector<Token> &t, qsizetype begin, qsizetype end, const EngineText &format);

// FORMAT ( expr , 'pattern' ) starting at the FORMAT token; returns the
// strftime text and sets `next` past the closing parenthesis, or returns a
// null text when the tokens do not form such a call.
QString rewriteFormat(const QVector<Token> &t, qsizetype at, qsizetype end, qsizetype &next,
                      const EngineText &format)
{
    // A null result, not an empty one, tells rewrite to copy FORMAT as an ordinary identifier.
    qsizetype open = skipSpace(t, at + 1, end);
    if (open >= end || t[open].text != QLatin1String("("))
        return {};
    // Only Punct tokens count, so parentheses inside strings or [names] do not change the depth.
    // The last comma at depth 1 separates the value from the pattern.
    int depth = 0;
    qsizetype lastComma = -1;
    qsizetype close = -1;
    for (qsizetype i = open; i < end; ++i) {
        if (t[i].kind != Tok::Punct)
            continue;
        if (t[i].text == QLatin1String("(")) {
            ++depth;
        } else if (t[i].text == QLatin1String(")")) {
            if (--depth == 0) {
                close = i;
                break;
            }
        } else if (t[i].text == QLatin1String(",") && depth == 1) {
            lastComma = i;
        }
    }
    // Once "FORMAT(" has been seen, a missing ')' or comma throws instead of falling back to
    // copying the text.
    if (close < 0 || lastComma < 0)
        throw EDatabaseError(QStringLiteral("FORMAT needs a value and a pattern"));
    const qsizetype pat = skipSpace(t, lastComma + 1, close);
    qsizetype patEnd = skipSpace(t, pat + 1, close);
    // The pattern must be the only token besides spaces between the last comma and ')'. For
    // example, FORMAT(x, 'yy' & 'mm') throws.
    if (pat >= close || patEnd != close
        || (t[pat].kind != Tok::SingleStr && t[pat].kind != Tok::DoubleStr))
        throw EDatabaseError(QStringLiteral("FORMAT needs a literal pattern"));
    // The value is rewritten recursively, so [names], double-quoted strings and nested FORMAT
    // calls inside it are translated too.
    const QString value = rewrite(t, open + 1, lastComma, format).trimmed();
    next = close + 1;
    return format.format(value, literalValue(t[pat]));
}

// FORMAT ( column , 'yyyy/MM/dd' ) BETWEEN 'day' AND 'day' at the FORMAT
// token, as the range test on the column that selects the same rows (see
// DayRange.h); sets `next` past the second day. A null text when the tokens
// are anything else (an expression, other pattern, parameters, not a date).
QString rewriteDayBetween(const QVector<Token> &t, qsizetype at, qsizetype end, qsizetype &next,
                          const EngineText &format)
{
    auto literal = [&](qsizetype i) {
        return i < end && (t[i].kind == Tok::SingleStr || t[i].kind == Tok::DoubleStr);
    };
    auto punct = [&](qsizetype i, const char *p) { return i < end && t[i].kind == Tok::Punct && t[i].text == QLatin1String(p); };
    qsizetype i = skipSpace(t, at + 1, end);
    if (!punct(i, "("))
        return {};
    const qsizetype colBegin = skipSpace(t, i + 1, end);
    // The column: a name, or table.name.
    qsizetype j = colBegin;
    // Takes the longest run of identifiers, [names] and dots, so [Event Table].DateTime counts as
    // one column. For anything else, such as a function call, the check for ',' that follows fails
    // and null is returned.
    while (j < end && (t[j].kind == Tok::Ident || t[j].kind == Tok::Bracket || punct(j, ".")))
        ++j;
    if (j == colBegin)
        return {};
    const qsizetype colEnd = j;
    j = skipSpace(t, j, end);
    if (!punct(j, ","))
        return {};
    const qsizetype pat = skipSpace(t, j + 1, end);
    // Only patterns that isDayPattern accepts go on. Any other pattern is left to rewriteFormat.
    if (!literal(pat) || !isDayPattern(literalValue(t[pat])))
        return {};
    const qsizetype close = skipSpace(t, pat + 1, end);
    if (!punct(close, ")"))
        return {};
    const qsizetype between = skipSpace(t, close + 1, end);
    if (between >= end || !identIs(t[between], "between"))
        return {};
    const qsizetype from = skipSpace(t, between + 1, end);
    // Beyond `end`, skipSpace returns its start position unchanged. The checks on the next line
    // reject such positions.
    const qsizetype andTok = skipSpace(t, from + 1, end);
    const qsizetype to = skipSpace(t, andTok + 1, end);
    if (!literal(from) || andTok >= end || !identIs(t[andTok], "and") || !literal(to))
        return {};
    // When dayRange does not accept the two literals as days, null is returned and the caller
    // falls back to a plain FORMAT rewrite.
    const std::optional<DayRange> range = dayRange(literalValue(t[from]), literalValue(t[to]));
    if (!range)
        return {};
    next = to + 1;
    // The column is rewritten as well, so any [names] in it are quoted for the engine.
    return dayRangeSql(rewrite(t, colBegin, colEnd, format), *range);
}

QString rewrite(const QVector<Token> &t, qsizetype begin, qsizetype end, const EngineText &format)
{
    QString out;
    for (qsizetype i = begin; i < end;) {
        const Token &tok = t[i];
        switch (tok.kind) {
        case Tok::DoubleStr:
            // A Jet "text" becomes a single-quoted string: "say ""hi""" gives 'say "hi"'.
            out += singleQuoted(literalValue(tok));
            ++i;
            continue;
        case Tok::Bracket: {
            QString name = tok.text.mid(1, tok.text.size() - 2);
            // Without a quote hook, the name goes in double quotes with any inner double quote
            // doubled: [a"b] gives "a""b".
            if (format.quote) {
                out += format.quote(name);
                ++i;
                continue;
            }
            name.replace(u'"', QStringLiteral("\"\""));
            out += u'"' + name + u'"';
            ++i;
            continue;
        }
        case Tok::Ident:
            if (identIs(tok, "delete")) {
                // "delete * from" -> "delete from"
                const qsizetype star = skipSpace(t, i + 1, end);
                if (star < end && t[star].text == QLatin1String("*")) {
                    const qsizetype from = skipSpace(t, star + 1, end);
                    if (from < end && identIs(t[from], "from")) {
                        out += tok.text + u' ';
                        i = from;
                        continue;
                    }
                }
            } else if (identIs(tok, "format")) {
                // The day range is tried first. The plain FORMAT rewrite would also accept this
                // FORMAT call, and the column range test would then be lost.
                qsizetype next = i;
                const QString range = rewriteDayBetween(t, i, end, next, format);
                if (!range.isNull()) {
                    out += range;
                    i = next;
                    continue;
                }
                const QString call = rewriteFormat(t, i, end, next, format);
                if (!call.isNull()) {
                    out += call;
                    i = next;
                    continue;
                }
            }
            // Every token not replaced above is copied as written. This includes other
            // identifiers, numbers, single-quoted strings and parameters.
            break;
        default:
            break;
        }
        out += tok.text;
        ++i;
    }
    return out;
}

} // namespace

QString JetSql::rewrite(const QString &jet, const FormatDate &format, const QuoteName &quote)
{
    const QVector<Token> t = tokenize(jet);
    return dv::rewrite(t, 0, t.size(), EngineText{format, quote});
}

QString JetSql::toSqlite(const QString &jet)
{
    // FORMAT(d, 'yyyy/mm') gives strftime('%Y/%m', d).
    return rewrite(jet, [](const QString &value, const QString &pattern) {
        return QStringLiteral("strftime(") + singleQuoted(strftimePattern(pattern)) + QStringLiteral(", ") + value
            + u')';
    });
}

// Lists the names in the order they first appear, without duplicates, comparing with case. For
// example, ":a = :b or :a" gives a and b. A colon inside a string literal is part of the string
// token and is never read as a parameter.
QStringList JetSql::parameters(const QString &sql)
{
    QStringList names;
    for (const Token &t : tokenize(sql)) {
        if (t.kind == Tok::Param) {
            const QString name = t.text.mid(1);
            if (!names.contains(name))
                names << name;
        }
    }
    return names;
}

QString JetSql::translateDatePattern(const QString &jetPattern, const DateSpecifiers &specifiers,
                                    const std::function<QString(QChar)> &literal)
{
    // Longest specifiers first; letters outside a specifier cannot be expressed.
    const struct { const char *jet; const char *engine; } map[] = {
        {"yyyy", specifiers.year}, {"mm", specifiers.month},  {"dd", specifiers.day},
        {"hh", specifiers.hour},   {"nn", specifiers.minute}, {"ss", specifiers.second},
    };
    QString out;
    qsizetype i = 0;
    while (i < jetPattern.size()) {
        bool matched = false;
        for (const auto &m : map) {
            const QLatin1String token(m.jet);
            // The match ignores case, and yyyy is tried first. "yyyy/MM/dd" gives "%Y/%m/%d", and
            // "hh:nn" gives "%H:%M".
            if (jetPattern.mid(i, token.size()).compare(token, Qt::CaseInsensitive) == 0) {
                out += QLatin1String(m.engine);
                i += token.size();
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        const QChar c = jetPattern[i];
        // Any other letter throws, including "yy" or a lone "m".
        if (c.isLetter())
            throw EDatabaseError(QStringLiteral("FORMAT pattern not supported: ") + jetPattern);
        out += literal(c);
        ++i;
    }
    return out;
}

QString JetSql::strftimePattern(const QString &jetPattern)
{
    // A literal '%' is doubled so that strftime does not read it as a specifier.
    return translateDatePattern(jetPattern, {"%Y", "%m", "%d", "%H", "%M", "%S"},
                                [](QChar c) { return c == u'%' ? QStringLiteral("%%") : QString(c); });
}

} // namespace dv
