/*
 * Reads and rewrites a .reg-style file as a list of logical lines, each keeping its raw physical
 * lines and, when it has the shape "name"=data, the name and parsed value. The byte parse decodes
 * each physical line as UTF-8 separately, runs the text parse, then pairs each logical line with
 * its original bytes by counting physical lines, so bytes() writes untouched lines back unchanged.
 * Lookups take the last line with the name, matched case-insensitively; set() replaces the first
 * such line and drops the others. formatLine() and quote() write text that readQuoted() and
 * parseData() read back.
 */
#include "platform/RegFileFormat.h"

#include <QStringDecoder>

namespace dv {

namespace {

// Reads a quoted string starting at text[pos] == '"'. Returns the index just
// past the closing quote, or -1 when the quote never closes.
qsizetype readQuoted(const QString &text, qsizetype pos, QString &out)
{
    out.clear();
    for (qsizetype i = pos + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'"')
            return i + 1;
        // Only \\, \", \n and \r decode; a backslash that is the last character is copied as is,
        // and the string then has no closing quote.
        if (c == u'\\' && i + 1 < text.size()) {
            const QChar n = text.at(++i);
            if (n == u'\\' || n == u'"')
                out.append(n);
            else if (n == u'n')
                out.append(u'\n');
            else if (n == u'r')
                out.append(u'\r');
            else {
                // A hand-typed path such as c:\program files: keep it as typed.
                out.append(u'\\');
                out.append(n);
            }
            continue;
        }
        out.append(c);
    }
    return -1;
}

// Escapes backslash and quote with a backslash and turns line breaks into \n and \r, so a written
// value never spans physical lines.
QString quote(const QString &s)
{
    QString out;
    out.reserve(s.size() + 2);
    out.append(u'"');
    for (const QChar c : s) {
        if (c == u'\\' || c == u'"') {
            out.append(u'\\');
            out.append(c);
        } else if (c == u'\n') {
            out.append(QLatin1String("\\n"));
        } else if (c == u'\r') {
            out.append(QLatin1String("\\r"));
        } else {
            out.append(c);
        }
    }
    out.append(u'"');
    return out;
}

// Only the three forms below parse; anything else, such as a bare word, gives nothing, and the
// line stays a value line with an empty value.
std::optional<RegValue> parseData(const QString &data)
{
    if (data.startsWith(u'"')) {
        QString s;
        const qsizetype end = readQuoted(data, 0, s);
        // Anything other than spaces after the closing quote rejects the value.
        if (end < 0 || !data.mid(end).trimmed().isEmpty())
            return std::nullopt;
        return RegValue::ofString(s);
    }
    if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
        const QString digits = data.mid(6).trimmed();
        // More than 8 hex digits would not fit 32 bits; e.g. dword:ffffffff gives 4294967295.
        if (digits.isEmpty() || digits.size() > 8)
            return std::nullopt;
        bool ok = false;
        const uint v = digits.toUInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        return RegValue::ofDWord(v);
    }
    if (data.startsWith(QLatin1String("hex:"), Qt::CaseInsensitive)) {
        QByteArray bytes;
        const QString list = data.mid(4);
        // hex: with nothing after it is an empty binary value; an empty item between or after
        // commas fails, since an empty string does not convert.
        if (list.trimmed().isEmpty())
            return RegValue::ofBinary(bytes);
        for (const QString &part : list.split(u',')) {
            const QString b = part.trimmed();
            bool ok = false;
            const uint v = b.toUInt(&ok, 16);
            // Each item must be one or two hex digits, e.g. "7f" gives byte 0x7F; "100" fails even
            // though it converts.
            if (!ok || b.size() > 2)
                return std::nullopt;
            bytes.append(static_cast<char>(v));
        }
        return RegValue::ofBinary(bytes);
    }
    return std::nullopt;
}

// Splits `"name"=data`; false when the line is not of that shape.
bool splitValueLine(const QString &line, QString &name, QString &data)
{
    const QString t = line.trimmed();
    // Lines beginning with @ or [ are therefore not value lines.
    if (!t.startsWith(u'"'))
        return false;
    const qsizetype end = readQuoted(t, 0, name);
    if (end < 0 || name.isEmpty())
        return false;
    qsizetype i = end;
    while (i < t.size() && t.at(i).isSpace())
        ++i;
    if (i >= t.size() || t.at(i) != u'=')
        return false;
    data = t.mid(i + 1).trimmed();
    return true;
}

} // namespace

RegFileFormat RegFileFormat::parse(const QString &text)
{
    RegFileFormat f;
    QStringList physical = text.split(u'\n');
    // A text ending in a line break splits into an empty last element; dropping it adds no blank
    // line, while a text without the final break keeps its last line.
    if (!physical.isEmpty() && physical.last().isEmpty())
        physical.removeLast(); // the final line break
    for (qsizetype i = 0; i < physical.size(); ++i) {
        RegFileLine line;
        QString joined = physical.at(i);
        // The \r of a CRLF line leaves the text, but the byte parse keeps it in rawBytes.
        if (joined.endsWith(u'\r'))
            joined.chop(1);
        line.raw.append(joined);
        // hex data may continue over several lines, each ending in a backslash
        while (joined.endsWith(u'\\') && joined.contains(QLatin1String("=hex:"), Qt::CaseInsensitive)
               && i + 1 < physical.size()) {
            QString next = physical.at(++i);
            if (next.endsWith(u'\r'))
                next.chop(1);
            line.raw.append(next);
            joined.chop(1);
            joined.append(next.trimmed());
        }
        QString name, data;
        if (splitValueLine(joined, name, data)) {
            line.name = name;
            line.value = parseData(data);
        }
        f.lines_.append(line);
    }
    return f;
}

RegFileFormat RegFileFormat::parse(const QByteArray &bytes)
{
    QList<QByteArray> physical = bytes.split('\n');
    if (!physical.isEmpty() && physical.last().isEmpty())
        physical.removeLast();
    // Each physical line decoded on its own, so one bad byte spoils one line.
    QStringList decoded;
    QList<bool> good;
    for (const QByteArray &b : physical) {
        // A stateless decoder per line keeps one line's bad bytes from affecting the next, and
        // hasError() tells whether this line had any.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        decoded << QString(utf8(b));
        good << !utf8.hasError();
    }
    // The added break is the one the text parse drops; without it a last blank line would be taken
    // for the final break and the physical line counts would no longer match.
    RegFileFormat f = parse(decoded.join(u'\n') + u'\n');
    qsizetype at = 0;
    for (RegFileLine &line : f.lines_) {
        bool clean = true;
        // at walks the physical lines in order; each logical line takes as many byte lines as it
        // has raw lines, so continued hex lines stay paired.
        for (qsizetype k = 0; k < line.raw.size() && at < physical.size(); ++k, ++at) {
            line.rawBytes.append(physical.at(at));
            clean = clean && good.at(at);
        }
        // Such a line keeps its bytes for bytes(), and undecodable() reports it through decoded.
        if (!clean) {
            line.value.reset(); // what it says cannot be known; the bytes stay
            line.decoded = false;
        }
    }
    return f;
}

RegFileFormat RegFileFormat::fresh(const QString &keyHeader)
{
    RegFileFormat f;
    // Banner, blank line, header; since the last line is not blank, set() appends new values after
    // the header.
    for (const QString &s : {QStringLiteral("REGEDIT4"), QString(), keyHeader}) {
        RegFileLine line;
        line.raw.append(s);
        f.lines_.append(line);
    }
    return f;
}

std::optional<RegValue> RegFileFormat::value(const QString &name) const
{
    // Scanned from the end so that of duplicate names the last counts; a line whose data did not
    // parse gives nothing, as a missing name does.
    for (qsizetype i = lines_.size() - 1; i >= 0; --i) {
        const RegFileLine &l = lines_.at(i);
        if (l.isValueLine() && l.name.compare(name, Qt::CaseInsensitive) == 0)
            return l.value;
    }
    return std::nullopt;
}

bool RegFileFormat::undecodable(const QString &name) const
{
    for (qsizetype i = lines_.size() - 1; i >= 0; --i) {
        const RegFileLine &l = lines_.at(i);
        if (l.isValueLine() && l.name.compare(name, Qt::CaseInsensitive) == 0)
            return !l.decoded;
    }
    return false;
}

void RegFileFormat::set(const QString &name, const RegValue &value)
{
    RegFileLine line;
    line.name = name;
    line.value = value;
    line.raw.append(formatLine(name, value));

    // The first match is replaced in place, keeping its position, and later duplicates are
    // removed; the new line has no rawBytes, so bytes() writes it from its text.
    qsizetype first = -1;
    for (qsizetype i = 0; i < lines_.size();) {
        const RegFileLine &l = lines_.at(i);
        if (l.isValueLine() && l.name.compare(name, Qt::CaseInsensitive) == 0) {
            if (first < 0) {
                first = i;
                lines_[i] = line;
                ++i;
            } else {
                lines_.removeAt(i);
            }
        } else {
            ++i;
        }
    }
    if (first >= 0)
        return;
    // A new value goes after the last value line (or the header), ahead of
    // any trailing blank lines.
    qsizetype at = lines_.size();
    // Blank lines at the end are stepped over, e.g. a header followed by two blank lines puts the
    // value after the header, ahead of the blanks.
    while (at > 0 && lines_.at(at - 1).raw.join(QString()).trimmed().isEmpty())
        --at;
    lines_.insert(at, line);
}

QString RegFileFormat::text() const
{
    QString out;
    for (const RegFileLine &l : lines_)
        for (const QString &r : l.raw) {
            out.append(r);
            out.append(u'\n');
        }
    return out;
}

QByteArray RegFileFormat::bytes() const
{
    QByteArray out;
    for (const RegFileLine &l : lines_) {
        // Equal counts mean the line was read from the file and not set again; lines from set() or
        // fresh() have no bytes and are written as UTF-8. Every line gets a \n, so a file read
        // without a final break gains one.
        if (l.rawBytes.size() == l.raw.size()) {
            for (const QByteArray &b : l.rawBytes) {
                out.append(b);
                out.append('\n');
            }
            continue;
        }
        for (const QString &r : l.raw) {
            out.append(r.toUtf8());
            out.append('\n');
        }
    }
    return out;
}

QString RegFileFormat::formatLine(const QString &name, const RegValue &value)
{
    QString data;
    switch (value.type) {
    case RegValue::String:
        data = quote(value.text);
        break;
    case RegValue::DWord:
        // DWords are written as 8 lowercase hex digits, e.g. 255 gives dword:000000ff; binary as
        // two lowercase digits per byte, comma-separated on one line, e.g. hex:01,ff.
        data = QStringLiteral("dword:%1").arg(value.dword, 8, 16, QLatin1Char('0'));
        break;
    case RegValue::Binary: {
        QStringList parts;
        for (const char b : value.bytes)
            parts.append(QStringLiteral("%1").arg(static_cast<uchar>(b), 2, 16, QLatin1Char('0')));
        data = QStringLiteral("hex:") + parts.join(u',');
        break;
    }
    }
    return quote(name) + u'=' + data;
}

} // namespace dv
