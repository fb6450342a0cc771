#pragma once

class QWidget;

namespace dv {

class Prompter;
class Report;

// The report's preview window: pages through the report, zooms, prints
// through the platform's print dialog and saves it as PDF. Modal.
void showReportPreview(Report &report, Prompter &prompter, QWidget *parent);

} // namespace dv
