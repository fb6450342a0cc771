#pragma once

#include "db/ShiftRule.h"

#include <QDate>
#include <QString>

#include <vector>

namespace dv {

// What the production summary is asked for: production days From to To
// (both included), one unit or all, grouped by day or by shift.
struct ProductionQuery {
    QDate from, to;
    QString unit; // a serial number; empty: every unit
    bool byShift = false;
    ShiftRule shifts;
};

// One line of the summary. Detail lines come from the database already
// aggregated; each unit's total and the grand total are made from them.
struct ProductionRow {
    enum class Kind { Detail, UnitTotal, GrandTotal };
    Kind kind = Kind::Detail;
    QString serial;
    QString description; // from the unit register; empty for a unit not in it
    QDate day;           // the production day (Detail only)
    QString shift;       // the shift's start "HH:mm" (Detail, by shift only)
    qint64 loads = 0;
    double tonnes = 0.0;
    double largest = 0.0;
    QString firstLoad, lastLoad; // "yyyy-MM-ddTHH:mm:ss", local time as stored

    double average() const { return loads > 0 ? tonnes / static_cast<double>(loads) : 0.0; }
};

// Detail rows in serial, day, shift order, each unit followed by its total
// row, the grand total last. Nothing for no rows.
std::vector<ProductionRow> withTotals(const std::vector<ProductionRow> &details);

} // namespace dv
