#pragma once

#include "db/L3DataExport.h"

#include <QByteArray>
#include <array>
#include <vector>

namespace dv {

// The exported columns, in order, as the header row names them.
inline constexpr std::array<const char *, 8> kExportColumns{
    "Serial Number", "Unit Description", "Download", "Download Time", "Event Time", "Load (t)", "Machine", "Load ID"};

// The loads and tonnes of one unit over an export.
struct UnitTotal {
    QByteArray serial;      // UTF-8
    QByteArray description; // UTF-8
    qint64 loads = 0;
    double tonnes = 0.0;
};

// Where exported rows go, one at a time as they are read.
class LoadSink {
public:
    virtual ~LoadSink() = default;
    virtual void add(const ExportRow &row) = 0; // throws EInOutError
    // After the last row: the totals per unit, by serial number.
    virtual void finish(const std::vector<UnitTotal> &totals) = 0; // throws EInOutError
};

} // namespace dv
