#pragma once

#include "report/ReportRunner.h"

#include <QDialog>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QDateTimeEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWidget;

namespace dv {

class Prompter;
class TdmDataBase;

// Report selection form: date range, grouping, the download to print (moved
// with a navigator on the viewer's download cursor) and Print / Close.
// Created once; its choices persist between uses.
class TReportSelectEX : public QDialog {
    Q_OBJECT
public:
    // Templates are looked up in templateDir (the program's folder).
    TReportSelectEX(TdmDataBase &db, Prompter &prompter, QString templateDir, QWidget *parent = nullptr);

    QDateTimeEdit *FromDateTimePicker = nullptr;
    QDateTimeEdit *ToDateTimePicker = nullptr;
    QCheckBox *NoDateRangeCB = nullptr;
    QGroupBox *ReportGroupingRG = nullptr;
    QRadioButton *ByDownloadRB = nullptr;
    QRadioButton *AllDataRB = nullptr;
    QWidget *DBAdvGlowNavigator1 = nullptr;
    QToolButton *NavFirst = nullptr;
    QToolButton *NavPrior = nullptr;
    QToolButton *NavNext = nullptr;
    QToolButton *NavLast = nullptr;
    QGroupBox *SelectDownloadGB = nullptr;
    QLineEdit *PlantIDEdit = nullptr;
    QLineEdit *DownloadDateEdit = nullptr;
    QLineEdit *DownloadIDEdit = nullptr;
    QLineEdit *UnitDescriptionEdit = nullptr;
    QPushButton *PrintGB = nullptr;
    QPushButton *ClosePrintGB = nullptr;

    // The grouping index: 0 by download, 1 all data, -1 none chosen.
    int groupingIndex() const;

    void FormShow();
    void ReportGroupingRGClick();
    void DBAdvGlowNavigator1Click();
    void NoDateRangeCBClick();
    void PrintGBClick();
    void ClosePrintGBClick();
    void ReportByDownload();
    void ReportAllData();

    // Shows a prepared report; the preview window unless a test replaces it.
    std::function<void(PreparedReport &)> showReport;

protected:
    void showEvent(QShowEvent *event) override;

private:
    ReportChoice choice() const;
    void showDownload(); // the four edits from the current download
    void unitLookup();
    void present(std::unique_ptr<PreparedReport> report);

    TdmDataBase &db_;
    Prompter &prompter_;
    ReportRunner runner_;
    QButtonGroup *grouping_ = nullptr;
};

} // namespace dv
