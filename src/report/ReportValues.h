#pragma once

#include "report/ReportTemplate.h"

#include <QVariant>

namespace dv {

// A value as an object shows it: with the object's display format when it
// has one, otherwise in the engine's plain form.
QString reportValueText(const QVariant &value, DisplayFormat format, const QString &pattern);
// Whether a value counts as zero for "hide zeros" (0, 0.0, "0", empty).
bool reportValueIsZero(const QVariant &value);
// Compares two shown values by op ("=", "<>", "<", ">", "<=", ">="): as
// numbers when both are numbers, else as text. An empty op tests the left
// value for truth (not empty, not "0", not "false").
bool reportCompare(const QString &left, const QString &op, const QString &right);

} // namespace dv
