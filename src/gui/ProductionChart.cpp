/*
 * Draws the bar chart of tonnes per day that sits under the production table. The constructor
 * creates one empty chart. Each showRows call removes the previous series and axes, then sums the
 * detail rows per unit and day. It then picks the days for the category axis and adds one bar set
 * per unit, with a value axis scaled to the tallest bar. series() and days() report the last draw:
 * null and empty when nothing was drawn.
 */
#include "gui/ProductionChart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QValueAxis>

#include <algorithm>
#include <map>

namespace dv {

namespace {
// A From..To span under this many days shows every day of the range, even days with no loads.
// Example: 1..31 March gives daysTo 30, so all 31 days appear; 1 March..1 April gives 31, so only
// days with loads appear.
constexpr qint64 kEveryDayUpTo = 31;
}

ProductionChart::ProductionChart(QWidget *parent) : QChartView(parent)
{
    setObjectName(QStringLiteral("ProductionChart"));
    setRenderHint(QPainter::Antialiasing);
    setMinimumHeight(180);
    auto *c = new QChart;
    c->setTitle(QStringLiteral("Tonnes per day"));
    c->legend()->setAlignment(Qt::AlignRight);
    setChart(c);
}

void ProductionChart::showRows(const std::vector<ProductionRow> &rows, const QDate &from, const QDate &to)
{
    QChart *c = chart();
    c->removeAllSeries();
    for (QAbstractAxis *axis : c->axes())
        c->removeAxis(axis);
    // Reset before any early return, so an empty result leaves series() null and days() empty
    // rather than pointing at the series removeAllSeries just deleted.
    series_ = nullptr;
    days_.clear();

    // tonnes[serial][day], units in table order.
    std::map<QString, std::map<QDate, double>> tonnes;
    QStringList units;
    std::map<QDate, bool> loadDays;
    for (const ProductionRow &r : rows) {
        // Only detail rows are summed, so the total rows in the same vector do not add their
        // tonnes a second time.
        if (r.kind != ProductionRow::Kind::Detail)
            continue;
        if (!units.contains(r.serial))
            units << r.serial;
        // Several shifts of one unit on one day add into a single bar.
        tonnes[r.serial][r.day] += r.tonnes;
        loadDays[r.day] = true;
    }
    QList<QDate> axisDays;
    if (from.isValid() && to.isValid() && from <= to && from.daysTo(to) < kEveryDayUpTo) {
        for (QDate d = from; d <= to; d = d.addDays(1))
            axisDays << d;
    } else {
        for (const auto &[d, any] : loadDays)
            axisDays << d;
    }
    if (units.isEmpty() || axisDays.isEmpty())
        return;

    series_ = new QBarSeries;
    double top = 0.0;
    for (const QString &u : units) {
        auto *set = new QBarSet(u.isEmpty() ? QStringLiteral("(none)") : u);
        for (const QDate &d : axisDays) {
            const auto &perDay = tonnes[u];
            const auto it = perDay.find(d);
            // A day without loads for this unit gets 0, so every set has exactly one value per
            // axis category.
            const double t = it == perDay.end() ? 0.0 : it->second;
            top = std::max(top, t);
            *set << t;
        }
        series_->append(set);
    }
    c->addSeries(series_);
    for (const QDate &d : axisDays)
        days_ << d.toString(QStringLiteral("MM/dd"));
    auto *x = new QBarCategoryAxis;
    x->append(days_);
    c->addAxis(x, Qt::AlignBottom);
    series_->attachAxis(x);
    auto *y = new QValueAxis;
    y->setTitleText(QStringLiteral("t"));
    // Leaves 10% headroom above the tallest bar, e.g. 50 t gives 0..55; when every bar is 0 the
    // axis is 0..1 instead of an empty range.
    y->setRange(0.0, top > 0.0 ? top * 1.1 : 1.0);
    y->setLabelFormat(QStringLiteral("%.0f"));
    c->addAxis(y, Qt::AlignLeft);
    series_->attachAxis(y);
}

} // namespace dv
