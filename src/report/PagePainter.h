#pragma once

#include "report/PreparedPage.h"

class QPainter;

namespace dv {

// Draws one prepared page with a painter whose device has `dpi` dots per
// inch and its origin at the paper's top-left corner.
void paintReportPage(QPainter &painter, const PreparedPage &page, double dpi);

} // namespace dv
