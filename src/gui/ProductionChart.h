#pragma once

#include "db/ProductionSummary.h"

#include <QChartView>

#include <vector>

class QBarSeries;

namespace dv {

// Bars of tonnes per production day, one colour per unit, under the
// production table and redrawn with it.
class ProductionChart : public QChartView {
    Q_OBJECT
public:
    explicit ProductionChart(QWidget *parent = nullptr);

    // Days of From..To on the axis (only the days with loads when the range
    // is longer than a month); shifts of a day add up.
    void showRows(const std::vector<ProductionRow> &rows, const QDate &from, const QDate &to);

    QBarSeries *series() const { return series_; }
    QStringList days() const { return days_; }

private:
    QBarSeries *series_ = nullptr;
    QStringList days_;
};

} // namespace dv
