// Reads report templates: XML of our own schema (docs/report-templates.md).
#include "report/ReportTemplate.h"

#include "core/Format.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace dv {

namespace {

// Every parse fault goes through here as a bare message; readReportTemplate catches it and adds
// the file name and, when known, the XML line.
[[noreturn]] void fail(const QString &what) { throw ETemplateError(what); }

// Classifies the inside of one bracket pair, tried in this order: field, SUM, COUNT, builtin name,
// variable. For example `Events."Start"` gives Field with dataset Events and field Start, and
// `SUM(Events."Hours")` gives Sum over the same kind of pair.
TextPart parseExpression(const QString &raw)
{
    static const QRegularExpression fieldRe(QStringLiteral(R"re(^([A-Za-z_]\w*)\s*\.\s*"([^"]+)"$)re"));
    static const QRegularExpression sumRe(QStringLiteral(R"re(^SUM\s*\((.*)\)$)re"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression countRe(QStringLiteral(R"re(^COUNT\s*\(\s*\)$)re"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression nameRe(QStringLiteral(R"re(^[A-Za-z_]\w*$)re"));
    const QString e = raw.trimmed();
    TextPart p;
    if (auto m = fieldRe.match(e); m.hasMatch()) {
        p.kind = TextPart::Kind::Field;
        p.dataset = m.captured(1);
        p.field = m.captured(2);
        return p;
    }
    // SUM's argument must itself match the field pattern after trimming, so SUM(3) or SUM(Total)
    // fails rather than summing a variable.
    if (auto m = sumRe.match(e); m.hasMatch()) {
        auto f = fieldRe.match(m.captured(1).trimmed());
        if (!f.hasMatch())
            fail(QStringLiteral("SUM needs a field as DataSet.\"Field\": [%1]").arg(raw));
        p.kind = TextPart::Kind::Sum;
        p.dataset = f.captured(1);
        p.field = f.captured(2);
        return p;
    }
    if (countRe.match(e).hasMatch()) {
        p.kind = TextPart::Kind::Count;
        return p;
    }
    // Whatever is left must be a bare identifier. "[]" or "[a b]" fails here as a malformed
    // expression.
    if (!nameRe.match(e).hasMatch())
        fail(QStringLiteral("malformed expression [%1]").arg(raw));
    static const QList<std::pair<QString, TextPart::Kind>> builtins = {
        {QStringLiteral("Date"), TextPart::Kind::Date},
        {QStringLiteral("Time"), TextPart::Kind::Time},
        {QStringLiteral("Page"), TextPart::Kind::Page},
        {QStringLiteral("TotalPages"), TextPart::Kind::TotalPages},
        {QStringLiteral("Line"), TextPart::Kind::Line},
    };
    // The match is case-insensitive, so [date] and [PAGE] are builtins. A template variable with
    // one of these five names can never be reached.
    for (const auto &[name, kind] : builtins)
        if (e.compare(name, Qt::CaseInsensitive) == 0) {
            p.kind = kind;
            return p;
        }
    // Any other identifier is a variable, and its spelling is kept as written for the lookup.
    p.kind = TextPart::Kind::Variable;
    p.text = e;
    return p;
}

// Splits "left op right" into two parsed texts. With no operator, only left is filled, which is
// the truthy test. Blank text gives an unset condition (isSet() false).
PrintCondition parseCondition(const QString &text)
{
    PrintCondition c;
    if (text.trimmed().isEmpty())
        return c;
    // The operator is the first one outside brackets.
    int depth = 0;
    // Brackets are counted so that an = or < inside an expression, such as a quoted field name, is
    // not taken for the operator.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch == u'[')
            ++depth;
        else if (ch == u']')
            --depth;
        else if (depth == 0 && (ch == u'=' || ch == u'<' || ch == u'>')) {
            // Two-character operators are preferred. In "[Line] <= 10" the '<' is followed by '=',
            // so op is "<=", left is [Line] and right is the literal "10". A lone '=' after '<' or
            // '>' is never split off.
            qsizetype len = 1;
            if (i + 1 < text.size()) {
                const QChar n = text[i + 1];
                if ((ch == u'<' && (n == u'>' || n == u'=')) || (ch == u'>' && n == u'='))
                    len = 2;
            }
            c.op = text.mid(i, len);
            c.left = parseReportText(text.left(i).trimmed());
            c.right = parseReportText(text.mid(i + len).trimmed());
            return c;
        }
    }
    // No operator found: the whole text is the truthy expression.
    c.left = parseReportText(text.trimmed());
    return c;
}

// A missing attribute and an empty one both give the fallback. Text that is present but not
// numeric fails rather than falling back.
double number(const QXmlStreamAttributes &a, const char *name, double fallback)
{
    const QString s = a.value(QLatin1String(name)).toString();
    if (s.isEmpty())
        return fallback;
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok)
        fail(QStringLiteral("attribute %1=\"%2\" is not a number").arg(QLatin1String(name), s));
    return v;
}

// Only true, false, 1 and 0 are accepted, trimmed and in any case. A missing attribute is false.
bool flag(const QXmlStreamAttributes &a, const char *name)
{
    const QString s = a.value(QLatin1String(name)).toString().trimmed().toLower();
    if (s.isEmpty() || s == QLatin1String("false") || s == QLatin1String("0"))
        return false;
    if (s == QLatin1String("true") || s == QLatin1String("1"))
        return true;
    fail(QStringLiteral("attribute %1=\"%2\" is neither true nor false").arg(QLatin1String(name), s));
}

// Colours are parsed by QColor::fromString, so names and #rgb forms are accepted.
QColor colour(const QXmlStreamAttributes &a, const char *name, const QColor &fallback)
{
    const QString s = a.value(QLatin1String(name)).toString().trimmed();
    if (s.isEmpty())
        return fallback;
    QColor c = QColor::fromString(s);
    // "grey" (any case) is forced to RGB 128,128,128 whatever fromString made of it.
    if (s.compare(QLatin1String("grey"), Qt::CaseInsensitive) == 0)
        c = QColor(0x80, 0x80, 0x80);
    if (!c.isValid())
        fail(QStringLiteral("%1=\"%2\" is not a colour").arg(QLatin1String(name), s));
    return c;
}

QRectF rect(const QXmlStreamAttributes &a)
{
    // Each of left, top, width and height defaults to 0 when absent.
    return {number(a, "left", 0), number(a, "top", 0), number(a, "width", 0), number(a, "height", 0)};
}

// Catches a bad pattern when the template is read, so a broken format stops loading instead of
// failing on the first row printed. Any Error from the formatter becomes an ETemplateError naming
// the pattern.
void checkFormat(const TextObject &t)
{
    // A pattern that cannot format a sample value will not format a row either.
    try {
        switch (t.format) {
        case DisplayFormat::None:
            return;
        case DisplayFormat::DateTime:
            FormatDateTime(t.pattern, QDateTime(QDate(2000, 1, 1), QTime(12, 0)));
            return;
        case DisplayFormat::Number:
            // A number pattern passes if it formats either a fractional or a whole value. The
            // inner catch gives the integer a second chance, and only its failure reaches the
            // outer catch.
            try {
                Format(t.pattern, {1.5});
            } catch (const Error &) {
                Format(t.pattern, {qint64(1)}); // "%d" fits whole numbers
            }
            return;
        case DisplayFormat::Float:
            FormatFloat(t.pattern, 1.5);
            return;
        }
    } catch (const Error &e) {
        fail(QStringLiteral("display format \"%1\" is bad: %2").arg(t.pattern, e.message()));
    }
}

// Reads one <text> element. Every attribute is parsed before the element text, because
// readElementText consumes the element and leaves the reader past its end tag.
TextObject readText(QXmlStreamReader &x)
{
    const QXmlStreamAttributes a = x.attributes();
    TextObject t;
    t.rect = rect(a);
    // An explicit font="" gives an empty family, unlike a missing attribute, which keeps Arial.
    t.fontFamily = a.hasAttribute(QLatin1String("font")) ? a.value(QLatin1String("font")).toString() : t.fontFamily;
    t.fontSize = number(a, "size", t.fontSize);
    t.bold = flag(a, "bold");
    t.italic = flag(a, "italic");
    t.underline = flag(a, "underline");
    t.color = colour(a, "color", Qt::black);
    t.fill = colour(a, "fill", QColor());
    t.gradientTo = colour(a, "gradientTo", QColor());
    t.frameColor = colour(a, "frameColor", Qt::black);
    t.frameWidth = number(a, "frameWidth", 1);
    t.wordWrap = flag(a, "wordWrap");
    t.hideZeros = flag(a, "hideZeros");

    // Only the spellings listed are accepted: "centre" or "justify" fail. A missing align or
    // valign means left and top.
    const QString h = a.value(QLatin1String("align")).toString().toLower();
    const QString v = a.value(QLatin1String("valign")).toString().toLower();
    Qt::Alignment al;
    if (h.isEmpty() || h == QLatin1String("left"))
        al = Qt::AlignLeft;
    else if (h == QLatin1String("center"))
        al = Qt::AlignHCenter;
    else if (h == QLatin1String("right"))
        al = Qt::AlignRight;
    else
        fail(QStringLiteral("align=\"%1\" is not left, center or right").arg(h));
    if (v.isEmpty() || v == QLatin1String("top"))
        al |= Qt::AlignTop;
    else if (v == QLatin1String("middle"))
        al |= Qt::AlignVCenter;
    else if (v == QLatin1String("bottom"))
        al |= Qt::AlignBottom;
    else
        fail(QStringLiteral("valign=\"%1\" is not top, middle or bottom").arg(v));
    t.align = al;

    // Sides may be separated by spaces and/or commas, e.g. "top, bottom". "all" sets all four
    // sides, and other sides listed with it add nothing.
    const QString frame = a.value(QLatin1String("frame")).toString().toLower();
    for (const QString &side : frame.split(QRegularExpression(QStringLiteral("[ ,]+")), Qt::SkipEmptyParts)) {
        if (side == QLatin1String("all"))
            t.frame = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge;
        else if (side == QLatin1String("left"))
            t.frame |= Qt::LeftEdge;
        else if (side == QLatin1String("top"))
            t.frame |= Qt::TopEdge;
        else if (side == QLatin1String("right"))
            t.frame |= Qt::RightEdge;
        else if (side == QLatin1String("bottom"))
            t.frame |= Qt::BottomEdge;
        else
            fail(QStringLiteral("frame side \"%1\" is not left, top, right, bottom or all").arg(side));
    }

    // The pattern is read whatever the format. With no format it is kept but never used.
    const QString fmt = a.value(QLatin1String("format")).toString().toLower();
    t.pattern = a.value(QLatin1String("pattern")).toString();
    if (fmt.isEmpty())
        t.format = DisplayFormat::None;
    else if (fmt == QLatin1String("datetime"))
        t.format = DisplayFormat::DateTime;
    else if (fmt == QLatin1String("number"))
        t.format = DisplayFormat::Number;
    else if (fmt == QLatin1String("float"))
        t.format = DisplayFormat::Float;
    else
        fail(QStringLiteral("format=\"%1\" is not datetime, number or float").arg(fmt));
    if (t.format != DisplayFormat::None && t.pattern.isEmpty())
        fail(QStringLiteral("format=\"%1\" needs a pattern").arg(fmt));
    // The pattern check runs only once format and pattern are known to be consistent.
    checkFormat(t);
    t.printIf = parseCondition(a.value(QLatin1String("printIf")).toString());
    // Element text keeps its blanks: they are part of the layout.
    t.parts = parseReportText(x.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement));
    return t;
}

LineObject readLine(QXmlStreamReader &x, const QString &dir)
{
    Q_UNUSED(dir);
    const QXmlStreamAttributes a = x.attributes();
    LineObject l;
    l.from = {number(a, "x1", 0), number(a, "y1", 0)};
    l.to = {number(a, "x2", 0), number(a, "y2", 0)};
    l.color = colour(a, "color", Qt::black);
    l.width = number(a, "width", 1);
    x.skipCurrentElement();
    return l;
}

// Reads a <picture>: a file path, or else base64 image data in the data attribute. When both are
// given, the file wins and data is ignored.
PictureObject readPicture(QXmlStreamReader &x, const QString &dir)
{
    const QXmlStreamAttributes a = x.attributes();
    PictureObject p;
    p.rect = rect(a);
    const QString file = a.value(QLatin1String("file")).toString();
    const QByteArray data = a.value(QLatin1String("data")).toLatin1();
    if (!file.isEmpty()) {
        // A relative path is resolved against the template's own folder, not the working
        // directory.
        const QString path = QFileInfo(file).isAbsolute() ? file : dir + u'/' + file;
        if (!p.image.load(path))
            fail(QStringLiteral("picture \"%1\" cannot be read").arg(file));
    } else if (!data.isEmpty()) {
        if (!p.image.loadFromData(QByteArray::fromBase64(data)))
            fail(QStringLiteral("a picture's data is not an image"));
    } else {
        fail(QStringLiteral("a picture needs a file or data"));
    }
    x.skipCurrentElement();
    return p;
}

// Reads one <band> and its child objects. The type must match one of the seven names exactly, with
// case significant.
Band readBand(QXmlStreamReader &x, const QString &dir)
{
    static const QList<std::pair<QString, Band::Type>> types = {
        {QStringLiteral("ReportTitle"), Band::Type::ReportTitle},
        {QStringLiteral("PageHeader"), Band::Type::PageHeader},
        {QStringLiteral("GroupHeader"), Band::Type::GroupHeader},
        {QStringLiteral("MasterData"), Band::Type::MasterData},
        {QStringLiteral("GroupFooter"), Band::Type::GroupFooter},
        {QStringLiteral("ReportSummary"), Band::Type::ReportSummary},
        {QStringLiteral("PageFooter"), Band::Type::PageFooter},
    };
    const QXmlStreamAttributes a = x.attributes();
    Band b;
    const QString type = a.value(QLatin1String("type")).toString();
    bool known = false;
    for (const auto &[name, t] : types)
        if (name == type) {
            b.type = t;
            known = true;
        }
    if (!known)
        fail(QStringLiteral("band type \"%1\" is unknown").arg(type));
    b.height = number(a, "height", 0);
    b.stretch = flag(a, "stretch");
    b.keepWithData = flag(a, "keepWithData");
    b.reprint = flag(a, "reprintOnNewPage");
    // A group footer takes its name from the group attribute, which must equal the name of the
    // GroupHeader it closes. Other bands use name.
    b.name = a.value(QLatin1String(b.type == Band::Type::GroupFooter ? "group" : "name")).toString();
    b.dataset = a.value(QLatin1String("dataset")).toString();
    b.printIf = parseCondition(a.value(QLatin1String("printIf")).toString());
    // A group header needs both a name and a non-empty condition text, since the condition's value
    // change is what starts a new group.
    if (b.type == Band::Type::GroupHeader) {
        b.condition = parseReportText(a.value(QLatin1String("condition")).toString());
        if (b.condition.isEmpty() || b.name.isEmpty())
            fail(QStringLiteral("a GroupHeader needs a name and a condition"));
    }
    if (b.type == Band::Type::GroupFooter && b.name.isEmpty())
        fail(QStringLiteral("a GroupFooter needs group=\"name of its GroupHeader\""));
    if (b.type == Band::Type::MasterData && b.dataset.isEmpty())
        fail(QStringLiteral("a MasterData band needs a dataset"));
    // Reads child elements until the band's end tag. Any child other than text, line or picture
    // fails.
    while (x.readNextStartElement()) {
        if (x.name() == QLatin1String("text"))
            b.texts.append(readText(x));
        else if (x.name() == QLatin1String("line"))
            b.lines.append(readLine(x, dir));
        else if (x.name() == QLatin1String("picture"))
            b.pictures.append(readPicture(x, dir));
        else
            fail(QStringLiteral("element <%1> is unknown in a band").arg(x.name().toString()));
    }
    return b;
}

// Reads <page>. size picks the starting width and height, and explicit width and height attributes
// override them. "custom" keeps the A4 defaults unless both are given.
PageSetup readPage(QXmlStreamReader &x)
{
    const QXmlStreamAttributes a = x.attributes();
    PageSetup p;
    const QString size = a.value(QLatin1String("size")).toString();
    if (size.isEmpty() || size.compare(QLatin1String("A4"), Qt::CaseInsensitive) == 0) {
        p.width = 210;
        p.height = 297;
    } else if (size.compare(QLatin1String("Letter"), Qt::CaseInsensitive) == 0) {
        p.width = 215.9;
        p.height = 279.4;
    } else if (size.compare(QLatin1String("custom"), Qt::CaseInsensitive) != 0) {
        fail(QStringLiteral("page size \"%1\" is not A4, Letter or custom").arg(size));
    }
    p.width = number(a, "width", p.width);
    p.height = number(a, "height", p.height);
    const QString o = a.value(QLatin1String("orientation")).toString().toLower();
    if (o == QLatin1String("landscape"))
        p.landscape = true;
    else if (!o.isEmpty() && o != QLatin1String("portrait"))
        fail(QStringLiteral("orientation \"%1\" is not portrait or landscape").arg(o));
    p.left = number(a, "left", p.left);
    p.top = number(a, "top", p.top);
    p.right = number(a, "right", p.right);
    p.bottom = number(a, "bottom", p.bottom);
    // Columns are truncated to an int, so columns="2.7" gives 2 and "0.5" gives 0, which the check
    // below rejects.
    p.columns = int(number(a, "columns", 1));
    // Margins are checked against the oriented sizes. A landscape Letter page is 279.4 wide, so
    // left plus right must stay under that.
    if (p.columns < 1 || p.width <= 0 || p.height <= 0 || p.left + p.right >= p.pageWidth()
        || p.top + p.bottom >= p.pageHeight())
        fail(QStringLiteral("the page's size, margins or columns leave no room to print"));
    x.skipCurrentElement();
    return p;
}

} // namespace

// Splits a text into literal runs and bracketed expressions. "Page [Page] of [TotalPages]" gives
// Literal "Page ", Page, Literal " of ", TotalPages. An empty text gives an empty list, and a
// stray ']' outside brackets stays literal.
QList<TextPart> parseReportText(const QString &text)
{
    QList<TextPart> parts;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(u'[', i);
        if (open < 0) {
            parts.append({TextPart::Kind::Literal, text.mid(i), {}, {}});
            break;
        }
        if (open > i)
            parts.append({TextPart::Kind::Literal, text.mid(i, open - i), {}, {}});
        // The first ']' after '[' closes the expression, so brackets cannot nest. In "[a[b]" the
        // expression is "a[b", which fails as malformed.
        const qsizetype close = text.indexOf(u']', open);
        if (close < 0)
            fail(QStringLiteral("\"[\" without \"]\" in \"%1\"").arg(text));
        parts.append(parseExpression(text.mid(open + 1, close - open - 1)));
        i = close + 1;
    }
    return parts;
}

// Reads a whole template file: the <report> root with its optional title, then <page>, <variable>
// and <band> children in any order. A later <page> replaces an earlier one, and bands keep their
// file order.
ReportTemplate readReportTemplate(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw ETemplateError(QStringLiteral("Report template \"%1\": cannot be read (%2)").arg(fileName, f.errorString()));
    ReportTemplate t;
    t.fileName = fileName;
    // The absolute folder of the template is passed down so pictures can be found beside it.
    const QString dir = QFileInfo(fileName).absolutePath();
    QXmlStreamReader x(&f);
    try {
        // readNextStartElement returns false both for malformed XML and for an empty document, so
        // hasError tells the two messages apart.
        if (!x.readNextStartElement() || x.name() != QLatin1String("report"))
            fail(x.hasError() ? QStringLiteral("not XML: ") + x.errorString()
                              : QStringLiteral("not a report template (no <report> element)"));
        t.title = x.attributes().value(QLatin1String("title")).toString().trimmed();
        while (x.readNextStartElement()) {
            if (x.name() == QLatin1String("page")) {
                t.page = readPage(x);
            } else if (x.name() == QLatin1String("variable")) {
                const QString name = x.attributes().value(QLatin1String("name")).toString();
                if (name.isEmpty())
                    fail(QStringLiteral("a <variable> needs a name"));
                const QString value = x.attributes().value(QLatin1String("value")).toString();
                bool ok = false;
                const double d = value.toDouble(&ok);
                // A value that parses as a number is stored as a double, otherwise as text. An
                // empty or missing value is empty text. A repeated name replaces the earlier
                // default.
                t.variables.insert(name, ok ? QVariant(d) : QVariant(value));
                x.skipCurrentElement();
            } else if (x.name() == QLatin1String("band")) {
                t.bands.append(readBand(x, dir));
            } else {
                fail(QStringLiteral("element <%1> is unknown").arg(x.name().toString()));
            }
        }
        // The loop also ends on a parse error, not only at </report>, so the error is checked
        // after it.
        if (x.hasError())
            fail(QStringLiteral("not XML: ") + x.errorString());
    } catch (const ETemplateError &e) {
        QString where;
        if (x.lineNumber() > 0)
            where = QStringLiteral(" (line %1)").arg(x.lineNumber());
        throw ETemplateError(QStringLiteral("Report template \"%1\"%2: %3").arg(fileName, where, e.message()));
    }
    return t;
}

} // namespace dv
