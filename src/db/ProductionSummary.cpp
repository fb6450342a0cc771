/*
 * Builds the summary's total rows from detail rows sorted by serial. Each row is copied out and
 * added into its unit's total. When the serial changes, and after the last row, that total is
 * emitted and folded into the grand total.
 */
#include "db/ProductionSummary.h"

#include <algorithm>

namespace dv {

namespace {

void add(ProductionRow &total, const ProductionRow &row)
{
    // A total with no loads yet takes the row's values outright, so its zero and empty defaults
    // cannot win the max and min. firstLoad and lastLoad compare as text, which orders by time in
    // their fixed format.
    if (total.loads == 0) {
        total.largest = row.largest;
        total.firstLoad = row.firstLoad;
        total.lastLoad = row.lastLoad;
    } else {
        total.largest = std::max(total.largest, row.largest);
        total.firstLoad = std::min(total.firstLoad, row.firstLoad);
        total.lastLoad = std::max(total.lastLoad, row.lastLoad);
    }
    total.loads += row.loads;
    total.tonnes += row.tonnes;
}

} // namespace

std::vector<ProductionRow> withTotals(const std::vector<ProductionRow> &details)
{
    std::vector<ProductionRow> out;
    if (details.empty())
        return out;
    out.reserve(details.size() * 2 + 1);
    ProductionRow grand;
    grand.kind = ProductionRow::Kind::GrandTotal;
    ProductionRow unit;
    auto closeUnit = [&] {
        out.push_back(unit);
        add(grand, unit);
    };
    for (const ProductionRow &row : details) {
        if (!out.empty() && row.serial != unit.serial)
            closeUnit();
        if (out.empty() || row.serial != unit.serial) {
            unit = ProductionRow();
            unit.kind = ProductionRow::Kind::UnitTotal;
            unit.serial = row.serial;
            unit.description = row.description;
        }
        out.push_back(row);
        add(unit, row);
    }
    closeUnit();
    out.push_back(grand);
    return out;
}

} // namespace dv
