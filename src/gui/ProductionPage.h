#pragma once

#include "db/ProductionSummary.h"

#include <QWidget>

#include <functional>
#include <vector>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace dv {

class Prompter;
class ProductionChart;
struct PreparedReport;
class TdmDataBase;
class tInfo;

// The Production page: loads and tonnes per unit and production day (or
// shift) for a range of days, one unit or all, as a table with each unit's
// total and the grand total, and a bar chart of tonnes per day under it.
// The shift starts are edited here and kept in the settings. Print runs the
// production report over what the table shows.
class ProductionPage : public QWidget {
    Q_OBJECT
public:
    ProductionPage(tInfo &info, TdmDataBase &db, Prompter &prompter, QWidget *parent = nullptr);

    QDateEdit *FromDate = nullptr;
    QDateEdit *ToDate = nullptr;
    QComboBox *UnitCB = nullptr;   // "All units" first, then every serial number
    QComboBox *GroupCB = nullptr;  // "Day" or "Shift"
    QLineEdit *ShiftStartsED = nullptr;
    QPushButton *ShowBTN = nullptr;
    QPushButton *PrintBTN = nullptr;
    QTableView *SummarySG = nullptr;
    ProductionChart *Chart = nullptr;
    QStandardItemModel *model() const { return model_; }
    const std::vector<ProductionRow> &rows() const { return rows_; }

    // The page is being shown: reloads the unit list and the shift starts, then the table.
    void enterPage();
    // Runs the summary for the controls' values and shows it.
    void refresh();
    // Shows the table anew, then the production report of it.
    void printReport();

    // Where the report template is looked for; the program's folder unless set.
    void setTemplateDir(const QString &dir) { templateDir_ = dir; }
    // Shows a prepared report; the preview window unless a test replaces it.
    std::function<void(PreparedReport &)> showReport;

private:
    void loadUnits();
    void shiftStartsEdited();
    void showRows();
    ProductionQuery query() const;

    tInfo &info_;
    TdmDataBase &db_;
    Prompter &prompter_;
    QStandardItemModel *model_ = nullptr;
    std::vector<ProductionRow> rows_;
    QString templateDir_;
};

} // namespace dv
