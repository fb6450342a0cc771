#pragma once

#include "db/L3DataExport.h"
#include "export/LoadExport.h"

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QDialogButtonBox;
class QLineEdit;
class QProgressDialog;
class QPushButton;
class QRadioButton;

namespace dv {

class Prompter;
class TdmDataBase;

// "Export Loads": which loads (the current download, a range of days or
// everything), the format and the file; then the export itself with a
// progress box that can cancel it. Nothing is written under the chosen name
// unless the export completes.
class ExportDialog : public QDialog {
    Q_OBJECT
public:
    ExportDialog(TdmDataBase &db, dv::Prompter &prompter, std::optional<qint64> currentDownload,
                 QWidget *parent = nullptr);

    // Asks for the file to write: (parent, caption, proposed path, filter) ->
    // chosen path, empty when cancelled. The platform's save dialog by
    // default; tests replace it.
    using SaveFileAsk = std::function<QString(QWidget *, const QString &, const QString &, const QString &)>;
    void setSaveFileAsk(SaveFileAsk ask) { ask_ = std::move(ask); }
    // Watches the progress box at each step (tests cancel through it).
    void setProgressWatcher(std::function<void(QProgressDialog &, qint64 rows)> watcher) { watcher_ = std::move(watcher); }
    // Rows per workbook sheet (a test makes it small).
    void setRowsPerSheet(qint64 rows) { rowsPerSheet_ = rows; }

    QRadioButton *CurrentRB = nullptr;
    QRadioButton *RangeRB = nullptr;
    QRadioButton *AllRB = nullptr;
    QDateEdit *FromDE = nullptr;
    QDateEdit *ToDE = nullptr;
    QComboBox *FormatCB = nullptr; // 0 CSV, 1 Excel workbook
    QLineEdit *FileNameED = nullptr;
    QPushButton *BrowseBtn = nullptr;
    QPushButton *ExportBtn = nullptr;

    ExportScope scope() const;
    ExportFormat format() const;

    void BrowseBtnClick();
    // Runs the export; the dialog closes when the file is written.
    void ExportBtnClick();
    // The outcome of the last export run from the dialog.
    const ExportResult &lastResult() const { return last_; }

private:
    void FormatCBChange();
    void updateEnabled();
    QString withExtension(const QString &path) const;

    TdmDataBase &db_;
    dv::Prompter &prompter_;
    std::optional<qint64> current_;
    SaveFileAsk ask_;
    std::function<void(QProgressDialog &, qint64)> watcher_;
    qint64 rowsPerSheet_ = 0;
    ExportResult last_;
};

} // namespace dv
