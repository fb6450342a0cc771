#pragma once

#include "db/ProductionSummary.h"
#include "report/MemoryDataset.h"

#include <memory>
#include <vector>

namespace dv {

// The production summary as the production report walks it.
//
// "ProductionDataSet": one row per unit and production day (or shift), in
// summary order, each carrying its unit's totals as well (Unit* fields), so
// a unit's group footer shows them from the group's last row.
// "ProductionTotalDataSet": one row, the grand total.
//
// The totals are the summary's own, so the printed figures are the ones the
// page and the CSV show. Times are the stored local times, never shifted.
struct ProductionDatasets {
    static constexpr const char *kRows = "ProductionDataSet";
    static constexpr const char *kTotal = "ProductionTotalDataSet";
    std::unique_ptr<MemoryDataset> rows;
    std::unique_ptr<MemoryDataset> total;
};

// `rows` as withTotals gives them.
ProductionDatasets productionDatasets(const std::vector<ProductionRow> &rows);

} // namespace dv
