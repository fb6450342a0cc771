#pragma once

#include "core/Errors.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVariantMap>

namespace dv {

// A template that cannot be used: not XML, an unknown element, dataset, field
// or variable, a bad display format. The message names the file and the fault.
class ETemplateError : public Error {
public:
    using Error::Error;
    QString className() const override { return QStringLiteral("ETemplateError"); }
};

// One piece of a text: literal text, or a bracketed expression.
struct TextPart {
    enum class Kind { Literal, Field, Variable, Date, Time, Page, TotalPages, Line, Sum, Count };
    Kind kind = Kind::Literal;
    QString text;    // the literal, or the variable's name
    QString dataset; // Field and Sum
    QString field;   // Field and Sum
};

// A condition "[expr] op value" deciding whether an object or band prints.
struct PrintCondition {
    QList<TextPart> left;
    QString op;             // "=", "<>", "<", ">", "<=", ">=", or empty: truthy test
    QList<TextPart> right;
    bool isSet() const { return !left.isEmpty(); }
};

enum class DisplayFormat { None, DateTime, Number, Float };

// All positions and sizes are millimetres from the band's top-left corner;
// line and frame widths are points.
struct TextObject {
    QRectF rect;
    QList<TextPart> parts;
    QString fontFamily = QStringLiteral("Arial");
    double fontSize = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = false;
    QColor fill;          // invalid: no fill
    QColor gradientTo;    // valid: vertical gradient from fill (top) to this (bottom)
    Qt::Edges frame;      // which sides carry a frame line
    QColor frameColor = Qt::black;
    double frameWidth = 1;
    DisplayFormat format = DisplayFormat::None;
    QString pattern;
    bool hideZeros = false;
    PrintCondition printIf;
};

struct LineObject {
    QPointF from;
    QPointF to;
    QColor color = Qt::black;
    double width = 1;
};

struct PictureObject {
    QRectF rect;
    QImage image;
};

struct Band {
    enum class Type { ReportTitle, PageHeader, GroupHeader, MasterData, GroupFooter, ReportSummary, PageFooter };
    Type type = Type::MasterData;
    double height = 0;
    bool stretch = false;      // grows to hold its word-wrapped texts
    bool keepWithData = false; // group header: starts a page rather than end one alone
    bool reprint = false;      // group header: printed again atop each page or column its group goes on to
    QString name;              // group header: the group's name; group footer: the group it closes
    QList<TextPart> condition; // group header: a new group starts when this changes
    QString dataset;           // master data
    PrintCondition printIf;
    QList<TextObject> texts;
    QList<LineObject> lines;
    QList<PictureObject> pictures;
};

struct PageSetup {
    double width = 210;  // mm, portrait sizes; landscape swaps them
    double height = 297;
    bool landscape = false;
    double left = 10, top = 10, right = 10, bottom = 10;
    int columns = 1;
    double pageWidth() const { return landscape ? height : width; }
    double pageHeight() const { return landscape ? width : height; }
};

struct ReportTemplate {
    QString fileName;
    QString title; // the document title of its PDF; empty: the program's default
    PageSetup page;
    QVariantMap variables; // declared in the template, with their defaults
    QList<Band> bands;
};

// Reads a template file; throws ETemplateError naming the file and the fault.
ReportTemplate readReportTemplate(const QString &fileName);
// Parses the text of one object ("Page [Page] of [TotalPages]") into parts;
// throws ETemplateError (without a file name) for a malformed expression.
QList<TextPart> parseReportText(const QString &text);

} // namespace dv
