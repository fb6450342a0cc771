#pragma once

#include <QDialog>

class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;

namespace dv {

class Prompter;
class TdmDataBase;

// "Clear Records": a From and a To date; Delete removes the events of that
// range and then the downloads left without events (RecordClearing), with
// no question first. Borderless, centred, created once and kept; it stays
// open after Delete until Close.
class TClearRecrds : public QDialog {
    Q_OBJECT
public:
    TClearRecrds(TdmDataBase &db, Prompter &prompter, QWidget *parent = nullptr);

    QGroupBox *DateRangeGB = nullptr; // "Delete Data Date Range..."
    QDateEdit *FromDateTimePicker = nullptr;
    QLabel *ToDateLBL = nullptr;
    QDateEdit *ToDateTimePicker = nullptr;
    QPushButton *DeleteRecordsGB = nullptr;
    QPushButton *CloseDeleteRecsGB = nullptr;

    // Both pickers to the current date and time (the menu command does this
    // every time it opens the form).
    void setPickersToNow();

public Q_SLOTS:
    void DeleteRecordsGBClick();
    void CloseDeleteRecsGBClick();

Q_SIGNALS:
    // The number of events left, after a Delete that removed some.
    void numEventsChanged(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;

private:
    TdmDataBase &db_;
    Prompter &prompter_;
};

} // namespace dv
