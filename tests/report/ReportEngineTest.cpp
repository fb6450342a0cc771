/*
 * Exercises the report engine directly with small hand-written templates and an in-memory dataset.
 * Each test writes a template to a temporary file, loads it into a Report and binds a RowsDataset
 * under the name D. It then calls prepare() for the page count, or preparePages() to collect
 * PreparedPage objects whose texts carry strings and rectangles in millimetres. The tests pin down
 * pagination (whole rows, groups kept with their data, columns, repeated headers), aggregates in
 * footers and the summary, conditional and formatted texts, and the error each kind of broken
 * template raises.
 */
#include "report/Report.h"
#include "report/ReportDataset.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dv {

namespace {

// Rows in memory; remembers how often it was walked from the start.
class RowsDataset : public ReportDataset {
public:
    // first() rewinds the cursor and counts a walk. value() gives an invalid QVariant past the
    // end, and for an unknown field through QList::value with index -1.
    RowsDataset(QStringList fields, QList<QVariantList> rows) : fields_(std::move(fields)), rows_(std::move(rows)) {}
    void first() override
    {
        ++walks;
        at_ = 0;
    }
    void next() override { ++at_; }
    bool eof() const override { return at_ >= rows_.size(); }
    QStringList fieldNames() override { return fields_; }
    QVariant value(const QString &field) const override
    {
        return eof() ? QVariant() : rows_[at_].value(fields_.indexOf(field));
    }
    // Read by the tests to prove how many times the engine rewinds the dataset.
    int walks = 0;

private:
    QStringList fields_;
    QList<QVariantList> rows_;
    qsizetype at_ = 0;
};

struct TemplateFile {
    QTemporaryDir dir;
    // Initialised from dir, which is declared first and so already exists.
    QString path = dir.path() + QStringLiteral("/test.fr3");
    explicit TemplateFile(const QString &body)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body.toUtf8());
    }
};

// A page of 100 mm with 10 mm margins: 80 mm between header and footer edges.
QString smallPage(const QString &bands)
{
    // A custom page size with all four margins at 10 leaves an 80 by 80 mm printable area.
    return QStringLiteral("<report><page size=\"custom\" width=\"100\" height=\"100\" left=\"10\" top=\"10\" "
                          "right=\"10\" bottom=\"10\"/>")
        + bands + QStringLiteral("</report>");
}

// [TotalPages] has to be known before the first page is drawn, which is why the engine counts
// pages in a first pass.
const QString kFooter = QStringLiteral(
    "<band type=\"PageFooter\" height=\"10\"><text left=\"0\" top=\"0\" width=\"80\" height=\"10\">"
    "Page [Page] of [TotalPages]</text></band>");

QList<PreparedPage> pagesOf(Report &report)
{
    QList<PreparedPage> pages;
    report.preparePages([&pages](const PreparedPage &p) { pages.append(p); });
    return pages;
}

QStringList textsOf(const PreparedPage &page)
{
    QStringList out;
    for (const PreparedPage::Text &t : page.texts)
        out << t.text;
    return out;
}

// One field N holding 1 to n, so each row's text shows where that row landed.
RowsDataset numbered(int n)
{
    QList<QVariantList> rows;
    for (int i = 1; i <= n; ++i)
        rows.append(QVariantList{i});
    return RowsDataset({QStringLiteral("N")}, rows);
}

} // namespace

TEST(ReportEngine, EveryPageKnowsThePageCountFromTheFirstPass)
{
    // 10 mm rows, 60 mm free per page (80 - 10 header - 10 footer): 6 rows a page.
    TemplateFile t(smallPage(QStringLiteral(
        "<band type=\"PageHeader\" height=\"10\"><text left=\"0\" top=\"0\" width=\"80\" height=\"10\">Head</text></band>"
        "<band type=\"MasterData\" dataset=\"D\" height=\"10\"><text left=\"0\" top=\"0\" width=\"80\" height=\"10\">"
        "Row [D.\"N\"]</text></band>") + kFooter));
    RowsDataset d = numbered(20);
    Report report;
    report.loadFromFile(t.path);
    report.setDataset(QStringLiteral("D"), &d);
    // 20 rows at six a page fill pages of 6, 6, 6 and 2, so there are four pages, and page 4 holds
    // Row 19 and Row 20 after the header.
    EXPECT_EQ(report.prepare(), 4);
    const QList<PreparedPage> pages = pagesOf(report);
    ASSERT_EQ(pages.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const QStringList texts = textsOf(pages[i]);
        EXPECT_EQ(texts.first(), QStringLiteral("Head"));
        EXPECT_EQ(texts.last(), QStringLiteral("Page %1 of 4").arg(i + 1));
    }
    EXPECT_EQ(textsOf(pages[3]).mid(1, 2), (QStringList{QStringLiteral("Row 19"), QStringLiteral("Row 20")}));
    EXPECT_EQ(d.walks, 2); // counted once, drawn once
}

TEST(ReportEngine, ARowThatDoesNotFitMovesWholeToTheNextPage)
{
    // 75 mm free: rows of 20 mm, so three fit and the fourth would cross the end.
    TemplateFile t(smallPage(QStringLiteral(
        "<band type=\"MasterData\" dataset=\"D\" height=\"20\">"
        "<text left=\"0\" top=\"0\" width=\"80\" height=\"10\">Row [D.\"N\"]</text>"
        "<text left=\"0\" top=\"10\" width=\"80\" height=\"10\">Rest [D.\"N\"]</text></band>"
        "<band type=\"PageFooter\" height=\"5\"></band>")));
    RowsDataset d = numbered(4);
    Report report;
    report.loadFromFile(t.path);
    report.setDataset(QStringLiteral("D"), &d);
    // Rows start at 10, 30 and 50 and end by 70. A fourth would end at 90, past the footer edge at
    // 85, so row 4 moves to the next page.
    ASSERT_EQ(report.prepare(), 2);
    const QList<PreparedPage> pages = pagesOf(report);
    EXPECT_EQ(textsOf(pages[0]).last(), QStringLiteral("Rest 3"));
    ASSERT_EQ(textsOf(pages[1]), (QStringList{QStringLiteral("Row 4"), QStringLiteral("Rest 4")}));
    // On the new page the moved row starts at the top margin, with its second text 10 mm lower.
    EXPECT_DOUBLE_EQ(pages[1].texts[0].rect.top(), 10.0);
    EXPECT_DOUBLE_EQ(pages[1].texts[1].rect.top(), 20.0);
}

TEST(ReportEngine, AStretchedRowIsKeptTogether)
{
    // Fourteen 5 mm rows take 70 of the 80 mm. The fifteenth wraps to more than 15 mm, does not
    // fit in the last 10 mm, and moves whole to page 2 instead of being split.
    TemplateFile t(smallPage(QStringLiteral(
        "<band type=\"MasterData\" dataset=\"D\" height=\"5\" stretch=\"true\">"
        "<text left=\"0\" top=\"0\" width=\"30\" height=\"5\" wordWrap=\"true\">[D.\"T\"]</text></band>")));
    const QString longText = QStringLiteral("many words that wrap over several lines ").repeated(6);
    QList<QVariantList> rows;
    for (int i = 0; i < 14; ++i)
        rows.append(QVariantList{QStringLiteral("short")});
    rows.append(QVariantList{longText});
    RowsDataset d({QStringLiteral("T")}, rows);
    Report report;
    report.loadFromFile(t.path);
    report.setDataset(QStringLiteral("D"), &d);
    const QList<PreparedPage> pages = pagesOf(report);
    ASSERT_EQ(pages.size(), 2);
    ASSERT_EQ(pages[1].texts.size(), 1);
    EXPECT_EQ(pages[1].texts[0].text, longText);
    EXPECT_GT(pages[1].texts[0].rect.height(), 15.0);
    EXPECT_DOUBLE_EQ(pages[1].texts[0].rect.top(), 10.0);
}

TEST(ReportEngine, AGroupHeaderDoesNotEndAPageAlone)
{
    // 80 mm: group A's header and three rows take 70 mm; B's header would fit
    // in the last 10 mm, but its first row would not.
    TemplateFile t(smallPage(QStringLiteral(
        "<band type=\"GroupHeader\" name=\"G\" condition=\"[D.&quot;Unit&quot;]\" height=\"10\" "
        "keepWithData=\"true\"><text left=\"0\" top=\"0\" width=\"80\" height=\"10\">Unit [D.\"Unit\"]</text></band>"
        "<band type=\"MasterData\" dataset=\"D\" height=\"20\">"
        "<text left=\"0\" top=\"0\" width=\"80\" height=\"20\">[D.\"Unit\"]</text></band>")));
    RowsDataset d({QStringLiteral("Unit")}, {{QStringLiteral("A")}, {QStringLiteral("A")}, {QStringLiteral("A")},
                                             {QStringLiteral("B")}});
    Report report;
    report.loadFromFile(t.path);
    report.setDataset(QStringLiteral("D"), &d);
    const QList<PreparedPage> pages = pagesOf(report);
    ASSERT_EQ(pages.size(), 2);
    // Group A's header and three rows take 10 + 60 = 70 mm. Keep-with-data pushes B's header to
    // page 2 together with B's row, so page 1 ends with A's third row.
    EXPECT_EQ(textsOf(pages[0]).last(), QStringLiteral("A"));
    EXPECT_EQ(textsOf(pages[1]), (QStringList{QStringLiteral("Unit B"), QStringLiteral("B")}));
}

TEST(ReportEngine, AGroupGoingOnToAnotherPageOrColumnGetsItsHeaderAgainWhenAskedTo)
{
    // Two columns of 40 mm, 80 mm high, 20 mm rows. Unit reprints, Shift does
    // not: A's nine rows run over both columns of page 1 into page 2.
    const QString bands = QStringLiteral(
        "<band type=\"GroupHeader\" name=\"U\" condition=\"[D.&quot;Unit&quot;]\" height=\"10\" "
        "reprintOnNewPage=\"true\"><text left=\"0\" top=\"0\" width=\"40\" height=\"10\">Unit [D.\"Unit\"]</text></band>"
        "<band type=\"GroupHeader\" name=\"S\" condition=\"[D.&quot;Shift&quot;]\" height=\"10\">"
        "<text left=\"0\" top=\"0\" width=\"40\" height=\"10\">Shift [D.\"Shift\"]</text></band>"
        "<band type=\"MasterData\" dataset=\"D\" height=\"20\">"
        "<text left=\"0\" top=\"0\" width=\"40\" height=\"20\">[D.\"N\"]</text></band>"
        "<band type=\"GroupFooter\" group=\"U\" height=\"10\">"
        "<text left=\"0\" top=\"0\" width=\"40\" height=\"10\">End [D.\"Unit\"]</text></band>");
    TemplateFile t(QStringLiteral("<report><page size=\"custom\" width=\"100\" height=\"100\" left=\"10\" "
                                  "top=\"10\" right=\"10\" bottom=\"10\" columns=\"2\"/>")
                   + bands + QStringLiteral("</report>"));
    QList<QVariantList> rows;
    for (int i = 1; i <= 9; ++i)
        rows.append(QVariantList{QStringLiteral("A"), QStringLiteral("day"), i});
    rows.append(QVariantList{QStringLiteral("B"), QStringLiteral("day"), 10});
    RowsDataset d({QStringLiteral("Unit"), QStringLiteral("Shift"), QStringLiteral("N")}, rows);
    Report report;
    report.loadFromFile(t.path);
    report.setDataset(QStringLiteral("D"), &d);
    const QList<PreparedPage> pages = pagesOf(report);
    ASSERT_EQ(pages.size(), 2);
    // Column 1 takes 10 + 10 + 3 × 20 = 80 mm. Column 2 starts with the reprinted Unit header, and
    // three rows fill it. Shift lacks reprintOnNewPage and is not repeated.
    EXPECT_EQ(textsOf(pages[0]), (QStringList{"Unit A", "Shift day", "1", "2", "3", // column 1
                                              "Unit A", "4", "5", "6"}));          // column 2
    EXPECT_EQ(pages[0].texts[5].rect.topLeft(), QPointF(50, 10));
    // B's header finds no room under A's footer: it starts its group in
    // column 2, once.
    EXPECT_EQ(textsOf(pages[1]), (QStringList{"Unit A", "7", "8", "9", "End A", "Unit B", "Shift day", "10", "End B"}));
    EXPECT_EQ(pages[1].texts[0].rect.topLeft(), QPointF(10, 10));
    // x = 50 is the 10 mm left margin plus one 40 mm column.
    EXPECT_EQ(pages[1].texts[5].rect.topLeft(), QPointF(50, 10));
}

TEST(ReportEngine, RowsFillOneColumnThenTheNext)
{
    // Two columns of 40 mm; 80 mm high: four rows of 20 mm a column.
    TemplateFile t(QStringLiteral(
        "<report><page size=\"custom\" width=\"100\" height=\"100\" left=\"10\" top=\"10\" right=\"10\" "
        "bottom=\"10\" columns=\"2\"/><band type=\"MasterData\" dataset=\"D\" height=\"20\">"
        "<text left=\"0\" top=\"0\" width=\"40\" height=\"20\">[D.\"N\"]</text></band></report>"));
    RowsDataset d = numbered(9);
    Report report;
    report.loadFromFile(t.path);
    report.setDataset(QStringLiteral("D"), &d);
    const QList<PreparedPage> pages = pagesOf(report);
    ASSERT_EQ(pages.size(), 2);
    ASSERT_EQ(pages[0].texts.size(), 8);
    // Row 4 sits at 10 + 3 × 20 = 70 in column 1, and row 5 opens column 2 at x = 50.
    EXPECT_EQ(pages[0].texts[3].rect.topLeft(), QPointF(10, 70));
    EXPECT_EQ(pages[0].texts[4].text, QStringLiteral("5"));
    EXPECT_EQ(pages[0].texts[4].rect.topLeft(), QPointF(50, 10));
    EXPECT_EQ(textsOf(pages[1]), QStringList{QStringLiteral("9")});
}

TEST(ReportEngine, GroupFootersAndTheSummaryAddUpTheirRows)
{
    // COUNT and SUM restart with each group and cover all rows in the summary. A gives 1.5 + 2.25
    // = 3.75 over 2 rows, and all rows give 7.75 over 3. The pattern %2.2ft prints 4.0 as 4.00t.
    // The data band holds no text of its own.
    TemplateFile t(smallPage(QStringLiteral(
        "<band type=\"GroupHeader\" name=\"G\" condition=\"[D.&quot;Unit&quot;]\" height=\"5\">"
        "<text left=\"0\" top=\"0\" width=\"80\" height=\"5\">Unit [D.\"Unit\"]</text></band>"
        "<band type=\"MasterData\" dataset=\"D\" height=\"5\"></band>"
        "<band type=\"GroupFooter\" group=\"G\" height=\"5\">"
        "<text left=\"0\" top=\"0\" width=\"40\" height=\"5\">[D.\"Unit\"]: [COUNT()]</text>"
        "<text left=\"40\" top=\"0\" width=\"40\" height=\"5\" format=\"number\" pattern=\"%2.2ft\">"
        "[SUM(D.\"Load\")]</text></band>"
        "<band type=\"ReportSummary\" height=\"5\">"
        "<text left=\"0\" top=\"0\" width=\"40\" height=\"5\">All: [COUNT()]</text>"
        "<text left=\"40\" top=\"0\" width=\"40\" height=\"5\" format=\"number\" pattern=\"%2.2ft\">"
        "[SUM(D.\"Load\")]</text></band>")));
    RowsDataset d({QStringLiteral("Unit"), QStringLiteral("Load")},
                  {{QStringLiteral("A"), 1.5}, {QStringLiteral("A"), 2.25}, {QStringLiteral("B"), 4.0}});
    Report report;
    report.loadFromFile(t.path);
    report.setDataset(QStringLiteral("D"), &d);
    const QList<PreparedPage> pages = pagesOf(report);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(textsOf(pages[0]),
              (QStringList{QStringLiteral("Unit A"), QStringLiteral("A: 2"), QStringLiteral("3.75t"),
                           QStringLiteral("Unit B"), QStringLiteral("B: 1"), QStringLiteral("4.00t"),
                           QStringLiteral("All: 3"), QStringLiteral("7.75t")}));
}

TEST(ReportEngine, ConditionsFormatsAndHiddenZeros)
{
    // printIf picks one of the two title texts from FromDate, which the template sets to 0 and
    // setVariable overrides. The am/pm pattern shows 14:05:09 as 02:05:09:pm and 00:00:01 as
    // 12:00:01:am. hideZeros blanks the whole text, trailing dash included, when Code is 0, while
    // Code 2 prints as 2-.
    TemplateFile t(smallPage(QStringLiteral(
        "<variable name=\"FromDate\" value=\"0\"/>"
        "<band type=\"ReportTitle\" height=\"5\">"
        "<text left=\"0\" top=\"0\" width=\"80\" height=\"5\" printIf=\"[FromDate] = 0\">All dates</text>"
        "<text left=\"0\" top=\"0\" width=\"80\" height=\"5\" printIf=\"[FromDate] &lt;&gt; 0\" format=\"datetime\" "
        "pattern=\"dd mmm yyyy\">From [FromDate]</text></band>"
        "<band type=\"MasterData\" dataset=\"D\" height=\"5\">"
        "<text left=\"0\" top=\"0\" width=\"40\" height=\"5\" format=\"datetime\" "
        "pattern=\"dd mmm yyyy hh:mm:ss:am/pm\">[D.\"When\"]</text>"
        "<text left=\"40\" top=\"0\" width=\"20\" height=\"5\" hideZeros=\"true\">[D.\"Code\"]-</text></band>")));
    RowsDataset d({QStringLiteral("When"), QStringLiteral("Code")},
                  {{QDateTime(QDate(2026, 3, 2), QTime(14, 5, 9)), QStringLiteral("0")},
                   {QDateTime(QDate(2026, 3, 2), QTime(0, 0, 1)), QStringLiteral("2")}});
    for (const bool ranged : {false, true}) {
        Report report;
        report.loadFromFile(t.path);
        report.setDataset(QStringLiteral("D"), &d);
        if (ranged)
            report.setVariable(QStringLiteral("FromDate"), 46083.0); // 2 Mar 2026
        const QList<PreparedPage> pages = pagesOf(report);
        ASSERT_EQ(pages.size(), 1);
        EXPECT_EQ(textsOf(pages[0]),
                  (QStringList{ranged ? QStringLiteral("From 02 Mar 2026") : QStringLiteral("All dates"),
                               QStringLiteral("02 Mar 2026 02:05:09:pm"), QString(),
                               QStringLiteral("02 Mar 2026 12:00:01:am"), QStringLiteral("2-")}));
    }
}

// One broken template: the test name, the template body, and a text the error message must
// contain.
struct BrokenCase {
    const char *name;
    const char *body;
    const char *fault;
};

class BrokenTemplate : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenTemplate, SaysWhichFileAndWhatIsWrong)
{
    // Loading, binding and preparing share one try block, since each kind of fault may be raised
    // at any of these steps. The message must name both the file and the fault.
    TemplateFile t(QString::fromUtf8(GetParam().body));
    RowsDataset d = numbered(1);
    Report report;
    try {
        report.loadFromFile(t.path);
        report.setDataset(QStringLiteral("D"), &d);
        report.prepare();
        FAIL() << "no error";
    } catch (const ETemplateError &e) {
        EXPECT_TRUE(e.message().contains(t.path)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(GetParam().fault))) << e.message().toStdString();
    }
}

// The cases cover unparsable or unclosed XML, references to an unknown dataset, field or variable,
// a bad number pattern, an unknown format kind, and SUM outside a group footer.
INSTANTIATE_TEST_SUITE_P(
    ReportEngine, BrokenTemplate,
    ::testing::Values(
        BrokenCase{"NotXml", "this is not a template", "not XML"},
        BrokenCase{"UnclosedXml", "<report><band type=\"MasterData\" dataset=\"D\">", "not XML"},
        BrokenCase{"UnknownDataset",
                   "<report><band type=\"MasterData\" dataset=\"D\"><text>[Other.\"N\"]</text></band></report>",
                   "dataset \"Other\" is unknown"},
        BrokenCase{"UnknownField",
                   "<report><band type=\"MasterData\" dataset=\"D\"><text>[D.\"Missing\"]</text></band></report>",
                   "field \"Missing\" is not in dataset \"D\""},
        BrokenCase{"UnknownVariable", "<report><band type=\"ReportTitle\"><text>[Nobody]</text></band></report>",
                   "variable \"Nobody\" is unknown"},
        BrokenCase{"BadNumberFormat",
                   "<report><band type=\"ReportTitle\"><text format=\"number\" pattern=\"%2.2q\">x</text></band></report>",
                   "display format \"%2.2q\" is bad"},
        BrokenCase{"UnknownFormatKind",
                   "<report><band type=\"ReportTitle\"><text format=\"money\" pattern=\"x\">x</text></band></report>",
                   "format=\"money\""},
        BrokenCase{"SumOutsideAFooter",
                   "<report><band type=\"MasterData\" dataset=\"D\"><text>[SUM(D.\"N\")]</text></band></report>",
                   "SUM belongs in a group footer"}),
    [](const auto &p) { return std::string(p.param.name); });

} // namespace dv
