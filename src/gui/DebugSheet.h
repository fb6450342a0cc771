#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace dv {

class DisplayUnitLink;

// The Debug Sheet page: the transmit trace and an idle receive memo sharing
// one place, the device list, the buttons that drive the display-unit link by
// hand and a decoder for a typed event word. The window wires the buttons to
// the link; the page itself only decodes and swaps memos.
class DebugSheet : public QWidget {
    Q_OBJECT
public:
    explicit DebugSheet(DisplayUnitLink &link, QWidget *parent = nullptr);

    QComboBox *nrDeviceBox1 = nullptr;
    QPlainTextEdit *RxMemo = nullptr;
    QPlainTextEdit *TxMemo = nullptr;
    QPushButton *AdvGlowButton1 = nullptr; // "Clear Memo"
    QLineEdit *LogPosEDT = nullptr;
    QPushButton *SaveToDataBaseGB = nullptr;
    QPushButton *ClearLogGB = nullptr;
    QPushButton *DownLoadStopGB = nullptr;
    QPushButton *ReadBoardTypeGB = nullptr;
    QLineEdit *USBDat1EDT = nullptr;
    QLineEdit *USBDat2EDT = nullptr;
    QPushButton *GetLogEventGB = nullptr;
    QLabel *EventLBL = nullptr;
    QLabel *EventTypeLBL = nullptr;
    QLabel *EventStrLBL = nullptr;
    QLabel *ErrorStateLBL = nullptr;

    // Double click on either memo: the other one takes the place.
    void MemoDblClick();
    void AdvGlowButton1Click();
    void GetLogEventGBClick();
    // The button's caption follows the link's database mode.
    void showDatabaseMode(bool on);
    // Refills the device list from the link's HID device.
    void fillDeviceBox(const QStringList &names, int current);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DisplayUnitLink &link_;
};

} // namespace dv
