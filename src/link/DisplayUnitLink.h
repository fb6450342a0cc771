#pragma once

#include "db/CraneType.h"
#include "db/L3Data.h"
#include "db/UsbRecord.h"
#include "link/HidReports.h"
#include "link/LinkTimer.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>

namespace dv {

class HidDevice;
class Prompter;

// Working state of the display-unit link, kept as the main window's fields.
struct LinkState {
    bool USBEnabled = false;       // value given to the HID link on Connect
    std::uint16_t CrnIDPos = 1026; // display-unit address of the next crane ID characters
    std::uint16_t LogPos = 0;      // log position of the next expected record
    bool LogPage2 = false;         // from the first log request to the end-of-download question
    OutStr_t OutStr{};             // output report; bytes 7 to 20 stay zero
    tCraneType CrnType = HydPT;    // machine type used for event texts (any board byte)
    std::uint8_t ClrLogState = 0;  // clear-log handshake: 0 idle, 1 requested, 2 sent, 3 confirmed
};

// The timers of the main window that serve the link. Their owner calls the
// matching handler on each tick.
struct LinkTimers {
    LinkTimer &ClrLogTimer;     // 150 ms: ClrLogTimerTimer
    LinkTimer &USBQueryTimer;   // 150 ms: USBQueryTimerTimer
    LinkTimer &USBConnectTimer; // 2000 ms: USBConnectTimerTimer
    LinkTimer &ReplyWatchdog;   // 5000 ms, single shot: ReplyWatchdogTimer
};

// The program's side of the conversation with the display unit: the command
// reports, the crane-ID read, the download into the event tables, the board
// type and the clear-log handshake. Widget-free: the window shows what the
// signals tell and calls the handlers from its buttons, timers and the HID
// device's signals.
//
// Pacing: the display unit answers one request with one reply. After each
// handled reply of a running download or crane-ID read the query timer is
// restarted; when it ticks with no reply in between, the request for the
// current position is sent (again), at most kMaxRequestsPerPosition times for
// one position. A download with no reply for kReplyTimeoutMs ends with a box;
// the rows written so far stay.
class DisplayUnitLink : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxRequestsPerPosition = 10;
    static constexpr int kReplyTimeoutMs = 5000;
    static constexpr int kMaxQueuedReplies = 4096;

    // `link` is the window's field set; `LogToDataBase` and `DwnldRecrd` are
    // shared with the log file import.
    DisplayUnitLink(LinkState &link, HidDevice &hid, TdmDataBase &db, Prompter &prompter, LinkTimers timers,
                    bool &LogToDataBase, std::uint16_t &DwnldRecrd, QObject *parent = nullptr);

    LinkState &Link;
    USBRecord USBRecordBuf; // the record buffer shared with the event writer

    const QString &craneId() const { return craneId_; }
    bool downloading() const { return conversation_ == Conversation::Download; }
    bool readingCraneId() const { return conversation_ == Conversation::CraneId; }
    bool logToDataBase() const { return logToDataBase_; }
    std::uint16_t dwnldRecrd() const { return dwnldRecrd_; }

    // Device and command reports.
    void ConnectUSB();
    void DisconnectUSB();
    void SendQuery(std::uint16_t QueryPos);
    void ClearLog();
    void GetBoardType();
    void GetCraneID();
    void LoadTxMemo(const QString &Cmnd);
    void nrHid1Close();

    // Buttons, menu and timers.
    void GetCraneIDBtnClick();
    void DownloadBtnClick(); // throws what DownloadTableUpdateUSB throws
    void DownLoadStopGBClick();
    void ClearLogGBClick();
    void ClrLogTimerTimer();
    void USBQueryTimerTimer();
    void USBConnectTimerTimer();
    void ReplyWatchdogTimer();
    void nrHid1AfterReceive(const QByteArray &Buffer);

    // Debug sheet.
    void SaveToDataBaseGBClick();
    void ReadBoardTypeGBClick() { GetBoardType(); }
    // Puts the typed word into word 0 of the record buffer and decodes it.
    UsbLogEvent GetLogEventGBClick(qint64 typed, bool &SetState);

    // The crane-ID text as the window shows it.
    void setCraneId(const QString &text);
    void setLogToDataBase(bool on);

Q_SIGNALS:
    void craneIdChanged(const QString &text);           // ActiveCraneRecord
    void downloadEnabledChanged(bool enabled);          // DownloadBtn
    void connectCaptionChanged(const QString &caption); // ConnectBtn
    void databaseModeChanged(bool on);                  // SaveToDataBaseGB caption
    void boardTypeCaptionChanged(const QString &text);  // Panel3
    void loggedEntriesCaptionChanged(const QString &text);
    void numEventsChanged(const QString &text);         // the viewer's count label
    void viewerReloadRequested();
    void gridRepaintSuspended(bool suspended);          // EventDBGrid
    void txTrace(const QString &line);                  // TxMemo
    void errorCaught(const QString &className, const QString &message);

private:
    enum class Conversation { None, CraneId, Download };
    enum class StopReason { Operator, NoReply, Unplugged };

    void send(const USBCommand &c);
    void handleReply(const QByteArray &Buffer);
    void databaseStep(bool writeRow);
    void endCraneIdRead();
    void appendCraneIdChar(std::uint8_t b);
    void startConversation(Conversation c);
    void endConversation();
    void stopDownload(StopReason why);
    void requestCurrent();
    void drainQueued();

    HidDevice &hid_;
    TdmDataBase &db_;
    Prompter &prompter_;
    LinkTimers timers_;
    bool &logToDataBase_;
    std::uint16_t &dwnldRecrd_;
    QString craneId_;

    Conversation conversation_ = Conversation::None;
    std::uint16_t requestedPos_ = 0; // position or address of the last request
    int requestsForPos_ = 0;         // requests sent for requestedPos_
    int rowsWritten_ = 0;            // rows this download posted
    bool dropLateRecords_ = false;   // a stopped download: its records still under way are dropped
    QList<QByteArray> queued_;       // replies held back while another write is open
};

} // namespace dv
