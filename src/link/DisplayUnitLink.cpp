/*
 * Holds a conversation with a display unit over a HID device. USBQueryTimerTimer sends the
 * requests for log records or crane-ID cells. Replies arrive in nrHid1AfterReceive, wait in
 * queued_ while the database has an event insert open, and are then handled in order by
 * handleReply, which hands log records to databaseStep. A conversation starts in startConversation
 * and ends through endConversation, stopDownload or endCraneIdRead; the reply watchdog ends one
 * that stops answering. Clearing the unit's log is a small state machine in Link.ClrLogState,
 * driven by ClrLogTimer.
 */
#include "link/DisplayUnitLink.h"

#include "db/EventTexts.h"
#include "platform/HidDevice.h"
#include "platform/Prompter.h"

namespace dv {

namespace {
// A crane-ID read starts at this address and steps by 2 for each reply of two characters. From
// 1026 to 1054 that is 15 pairs, at most 30 characters.
constexpr std::uint16_t kFirstCraneIdAddress = 1026;
constexpr std::uint16_t kLastCraneIdAddress = 1054;
const char *const kDeviceIds = "VID_0471&PID_8006";
const char *const kDeviceName = "Dudar Ivor Uzuzad Irevad";

// Shows the grid again however the database step ends.
class RepaintPause {
public:
    // One emit on construction and one on destruction, so every return from databaseStep resumes
    // repainting exactly once. Copying is deleted to keep that pairing.
    explicit RepaintPause(DisplayUnitLink &link) : link_(link) { Q_EMIT link_.gridRepaintSuspended(true); }
    ~RepaintPause() { Q_EMIT link_.gridRepaintSuspended(false); }
    RepaintPause(const RepaintPause &) = delete;
    RepaintPause &operator=(const RepaintPause &) = delete;

private:
    DisplayUnitLink &link_;
};
} // namespace

// LogToDataBase and DwnldRecrd are held by reference, so the caller's flag and record count change
// along with the link's.
DisplayUnitLink::DisplayUnitLink(LinkState &link, HidDevice &hid, TdmDataBase &db, Prompter &prompter,
                                 LinkTimers timers, bool &LogToDataBase, std::uint16_t &DwnldRecrd, QObject *parent)
    : QObject(parent), Link(link), hid_(hid), db_(db), prompter_(prompter), timers_(timers), logToDataBase_(LogToDataBase),
      dwnldRecrd_(DwnldRecrd)
{
}

// --- Device and command reports -------------------------------------------

void DisplayUnitLink::ConnectUSB()
{
    try {
        const QList<HidDeviceInfo> devices = hid_.devices();
        // Every matching device is chosen in turn: the last match stays chosen.
        for (int i = 0; i < devices.size(); ++i) {
            const HidDeviceInfo &d = devices[i];
            if (d.InstanceId.contains(QLatin1String(kDeviceIds)) || d.NameFriendly == QLatin1String(kDeviceName)) {
                hid_.setDeviceIndex(i);
                hid_.setActive(Link.USBEnabled);
            }
        }
    } catch (...) {
        // On any exception USBEnabled takes the device's actual state, so the caption below
        // matches it.
        Link.USBEnabled = hid_.active();
    }
    Q_EMIT connectCaptionChanged(Link.USBEnabled ? QStringLiteral("USB Enabled") : QStringLiteral("USB Disabled"));
}

void DisplayUnitLink::DisconnectUSB()
{
    // Unlike nrHid1Close, this shows no box and leaves dropLateRecords_ and the database flag as
    // they are, so replies still queued can still be written.
    hid_.setActive(false);
    // Nothing more will answer: the conversation ends without a box (this
    // also runs while the window closes).
    if (readingCraneId())
        endCraneIdRead();
    else if (downloading()) {
        endConversation();
        Link.LogPage2 = false;
    }
}

void DisplayUnitLink::nrHid1Close()
{
    hid_.setActive(false);
    // The device closed by itself: a download ends with the Unplugged box, and a crane-ID read
    // ends quietly.
    if (downloading())
        stopDownload(StopReason::Unplugged);
    else if (readingCraneId())
        endCraneIdRead();
}

void DisplayUnitLink::send(const USBCommand &c)
{
    // Link.OutStr is filled even while the device is inactive, so LoadTxMemo traces the last
    // command either way.
    serialise(c, Link.OutStr);
    // An inactive device drops the report; nothing is reported.
    if (hid_.active())
        hid_.write(outputReport(Link.OutStr, hid_.outputReportLength()));
}

void DisplayUnitLink::SendQuery(std::uint16_t QueryPos) { send(queryCommand(QueryPos)); }
void DisplayUnitLink::ClearLog() { send(clearLogCommand()); }
void DisplayUnitLink::GetBoardType() { send(boardTypeCommand()); }
void DisplayUnitLink::GetCraneID() { send(craneIdCommand(Link.CrnIDPos)); }

void DisplayUnitLink::LoadTxMemo(const QString &Cmnd)
{
    Q_EMIT txTrace(txTraceLine(Cmnd, Link.OutStr, hid_.outputReportLength()));
}

// --- Starting and ending ---------------------------------------------------

void DisplayUnitLink::setCraneId(const QString &text)
{
    craneId_ = text;
    Q_EMIT craneIdChanged(craneId_);
}

void DisplayUnitLink::setLogToDataBase(bool on)
{
    logToDataBase_ = on;
    Q_EMIT databaseModeChanged(on);
}

void DisplayUnitLink::GetCraneIDBtnClick()
{
    setCraneId(QString());
    timers_.USBQueryTimer.start();
    Q_EMIT downloadEnabledChanged(false);
    // The first request goes out here, and startConversation counts it as the first for this
    // position.
    GetCraneID();
    if (hid_.active())
        startConversation(Conversation::CraneId);
}

void DisplayUnitLink::DownloadBtnClick()
{
    db_.DownloadTableUpdateUSB(craneId_);
    dropLateRecords_ = false;
    Link.LogPos = 0;
    dwnldRecrd_ = 0;
    rowsWritten_ = 0;
    timers_.USBQueryTimer.start();
    Link.LogPage2 = false;
    SendQuery(Link.LogPos);
    // False while the first query is sent and true from then on; handleReply reads it to decide
    // whether a record moves LogPos on.
    Link.LogPage2 = true;
    LoadTxMemo(QStringLiteral("LogReq(2)"));
    Q_EMIT downloadEnabledChanged(false);
    Q_EMIT loggedEntriesCaptionChanged(QStringLiteral("DownLoading Record :-"));
    if (hid_.active())
        startConversation(Conversation::Download);
}

void DisplayUnitLink::startConversation(Conversation c)
{
    conversation_ = c;
    // USBQueryTimerTimer compares the current position with requestedPos_ to tell a new position
    // from a retry.
    requestedPos_ = c == Conversation::Download ? Link.LogPos : Link.CrnIDPos;
    requestsForPos_ = 1; // the start sent the first request
    timers_.USBQueryTimer.start();
    timers_.ReplyWatchdog.start();
}

void DisplayUnitLink::endConversation()
{
    conversation_ = Conversation::None;
    requestsForPos_ = 0;
    timers_.ReplyWatchdog.stop();
    // The query timer keeps running while replies are queued, because its ticks are what drain
    // them.
    if (queued_.isEmpty())
        timers_.USBQueryTimer.stop();
}

void DisplayUnitLink::endCraneIdRead()
{
    // Reset so the next read starts at the first address. endConversation runs only for a crane-ID
    // read, so a download in progress keeps going.
    Link.CrnIDPos = kFirstCraneIdAddress;
    Q_EMIT downloadEnabledChanged(true);
    if (readingCraneId())
        endConversation();
}

void DisplayUnitLink::DownLoadStopGBClick() { stopDownload(StopReason::Operator); }

void DisplayUnitLink::stopDownload(StopReason why)
{
    if (!downloading())
        return;
    endConversation();
    Link.LogPage2 = false;
    // Records still under way are not written under this download.
    dropLateRecords_ = true;
    setLogToDataBase(false);
    const QString saved = QStringLiteral("%1 Records saved").arg(rowsWritten_);
    switch (why) {
    case StopReason::Operator:
        prompter_.show(MsgKind::Information, QStringLiteral("Download stopped.\n") + saved);
        break;
    case StopReason::NoReply:
        prompter_.show(MsgKind::Warning,
                       QStringLiteral("No reply from the display unit for 5 seconds: download stopped.\n") + saved);
        break;
    case StopReason::Unplugged:
        prompter_.show(MsgKind::Warning,
                       QStringLiteral("The display unit was disconnected: download stopped.\n") + saved);
        break;
    }
}

// --- Timers ----------------------------------------------------------------

void DisplayUnitLink::USBConnectTimerTimer() { timers_.USBConnectTimer.stop(); }

void DisplayUnitLink::USBQueryTimerTimer()
{
    timers_.USBQueryTimer.stop();
    drainQueued();
    if (!queued_.isEmpty()) {
        timers_.USBQueryTimer.start(); // replies are waiting: ask for nothing new yet
        return;
    }
    if (conversation_ == Conversation::None || !hid_.active())
        return;
    // Example: the request for position 12 is answered and LogPos becomes 13. On the next tick
    // requestedPos_ moves to 13 and the count restarts at 0, then goes to 1. With no answer, the
    // same position is asked for again until kMaxRequestsPerPosition requests have gone out.
    const std::uint16_t pos = downloading() ? Link.LogPos : Link.CrnIDPos;
    if (pos != requestedPos_) {
        requestedPos_ = pos;
        requestsForPos_ = 0;
    }
    if (requestsForPos_ >= kMaxRequestsPerPosition)
        return; // the reply watchdog ends it
    ++requestsForPos_;
    requestCurrent();
    timers_.USBQueryTimer.start();
}

void DisplayUnitLink::requestCurrent()
{
    if (downloading())
        SendQuery(Link.LogPos);
    else if (readingCraneId())
        GetCraneID();
}

void DisplayUnitLink::ReplyWatchdogTimer()
{
    timers_.ReplyWatchdog.stop();
    if (!queued_.isEmpty()) {
        timers_.ReplyWatchdog.start(); // replies came; they wait for the database
        return;
    }
    // Every reply during a conversation restarts this watchdog, so it fires only after a full
    // interval without one.
    if (downloading())
        stopDownload(StopReason::NoReply);
    else if (readingCraneId())
        endCraneIdRead();
}

void DisplayUnitLink::ClearLogGBClick()
{
    if (Link.ClrLogState != 0)
        return;
    timers_.ClrLogTimer.start();
    Link.ClrLogState = 1;
}

void DisplayUnitLink::ClrLogTimerTimer()
{
    // Draining first lets a waiting confirmation move the state to 3 in this same tick. State 1
    // sends the clear, 2 waits, 3 (set by ReplyLogCleared) shows the box, and 0 stops the timer on
    // the following tick.
    drainQueued();
    switch (Link.ClrLogState) {
    case 0:
        timers_.ClrLogTimer.stop();
        break;
    case 1:
        Link.ClrLogState = 2;
        ClearLog();
        break;
    case 2:
        break; // waiting for the display unit's confirmation
    case 3:
        Link.ClrLogState = 0;
        prompter_.show(MsgKind::Information, QStringLiteral("Remote Display Data Cleared"));
        break;
    default:
        break;
    }
}

// --- Replies ---------------------------------------------------------------

void DisplayUnitLink::nrHid1AfterReceive(const QByteArray &Buffer)
{
    if (conversation_ != Conversation::None)
        timers_.ReplyWatchdog.start();
    // Once kMaxQueuedReplies are waiting, a further reply is dropped, though the watchdog has
    // already been restarted for it.
    if (queued_.size() < kMaxQueuedReplies)
        queued_.append(Buffer);
    drainQueued();
    if (!queued_.isEmpty())
        timers_.USBQueryTimer.start(); // try again when the other write has finished
}

void DisplayUnitLink::drainQueued()
{
    // A row written now would land inside another operation's open transaction.
    while (!queued_.isEmpty() && !db_.eventInsertOpen())
        handleReply(queued_.takeFirst());
}

void DisplayUnitLink::appendCraneIdChar(std::uint8_t b)
{
    // The byte is taken as a code point up to 255: 0x41 gives "A".
    craneId_ += QChar(char16_t(b));
    Q_EMIT craneIdChanged(craneId_);
}

void DisplayUnitLink::handleReply(const QByteArray &Buffer)
{
    bool writeRow = true;
    // Byte 17 of the report names the kind of reply; an unknown kind goes straight on to
    // databaseStep.
    switch (reportByte(Buffer, 17)) {
    case ReplyLogRecord:
        if (dropLateRecords_)
            return;
        // Word 7 echoes the position the record belongs to, and only the awaited position is
        // taken.
        if (reportWord(Buffer, 7) == Link.LogPos) {
            USBRecordBuf = reportRecord(Buffer);
            if (!logToDataBase_)
                setLogToDataBase(true);
            const std::uint8_t low = reportByte(Buffer, 2);
            // LogPos moves on for every record taken, except one whose byte 2 is 5 or 6 while
            // LogPage2 is false. With byte 2 at 5 and LogPage2 true, position 12 becomes 13.
            if (!((low == 5 || low == 6) && !Link.LogPage2))
                ++Link.LogPos;
        } else {
            // A repeated or stray record: counted, but writing the previous
            // record again would double a row.
            writeRow = false;
        }
        break;
    case ReplyLogCleared:
        USBRecordBuf.Words[0] = reportWord(Buffer, 0);
        Link.ClrLogState = 3;
        break;
    case ReplyBoardType: {
        USBRecordBuf.Words[0] = reportWord(Buffer, 0);
        const std::uint8_t board = reportByte(Buffer, 2);
        Link.CrnType = static_cast<tCraneType>(board);
        Q_EMIT boardTypeCaptionChanged(CrnTypeStr(board & 0x7F));
        break;
    }
    case ReplyEeprom: {
        const std::uint8_t c1 = reportByte(Buffer, 1);
        const std::uint8_t c2 = reportByte(Buffer, 2);
        const std::uint16_t echo = reportWord(Buffer, 1);
        // With the database switched off, the databaseStep call below returns at once for crane-ID
        // replies.
        setLogToDataBase(false);
        // Trace: c1 'A' with c2 0 appends "A" and ends the read; c1 0 ends it with nothing
        // appended.
        if (c2 == 0) {
            if (c1 != 0)
                appendCraneIdChar(c1);
            endCraneIdRead();
            return;
        }
        if (c1 == 0) {
            endCraneIdRead();
            return;
        }
        // 0xFF is an erased cell: no character, and nothing after it in the pair.
        if (c1 != 0xFF) {
            appendCraneIdChar(c1);
            if (c2 != 0xFF)
                appendCraneIdChar(c2);
        }
        // The address moves on only when the reply echoes the one asked for; the reply for the
        // last pair, at 1054, ends the read instead.
        if (echo == Link.CrnIDPos) {
            if (Link.CrnIDPos >= kLastCraneIdAddress) {
                endCraneIdRead();
                return;
            }
            Link.CrnIDPos = static_cast<std::uint16_t>(Link.CrnIDPos + 2);
        }
        break;
    }
    default:
        break;
    }
    // Every reply kind that gets this far reaches databaseStep; with writeRow false the reply is
    // still counted but no row is written.
    databaseStep(writeRow);
    if (conversation_ != Conversation::None)
        timers_.USBQueryTimer.start(); // the next request goes when it ticks with no reply in between
}

void DisplayUnitLink::databaseStep(bool writeRow)
{
    if (!logToDataBase_)
        return;
    RepaintPause pause(*this);
    // A 16-bit count: 65535 plus one gives 0.
    dwnldRecrd_ = static_cast<std::uint16_t>(dwnldRecrd_ + 1);
    Q_EMIT numEventsChanged(QString::number(dwnldRecrd_));
    if (!db_.connected()) {
        prompter_.show(MsgKind::Warning, QStringLiteral("Connection to DataBase Failed"));
        return;
    }
    if (!writeRow)
        return;
    const UsbWriteResult w = db_.EventTableUpdateUSB(USBRecordBuf, Link.CrnType);
    if (!w.ErrorMessage.isEmpty())
        Q_EMIT errorCaught(w.ErrorClass, w.ErrorMessage);
    // Only a posted row counts toward the saved total that stopDownload reports.
    if (w.Posted)
        ++rowsWritten_;
    // When the result carries an earlier event count, the viewer reloads and that count replaces
    // dwnldRecrd_ in the display.
    if (w.EventCountBefore) {
        Q_EMIT viewerReloadRequested();
        Q_EMIT numEventsChanged(QString::number(*w.EventCountBefore));
    }
    if (!w.EndsLog)
        return;
    // The log has ended: no further requests, before a box runs its own loop.
    if (downloading())
        endConversation();
    // The question is skipped while a clear is already running, and LogPage2 is reset only when it
    // was asked.
    if (Link.ClrLogState == 0) {
        const QString text = QStringLiteral("Downloaded %1 Records\n\rDo you want to clear records on the display Unit?")
                                 .arg(dwnldRecrd_);
        if (prompter_.ask(MsgKind::Confirmation, text, mbYes | mbNo, mbNo) == mbYes) {
            timers_.ClrLogTimer.start();
            Link.ClrLogState = 1;
        }
        Link.LogPage2 = false;
    }
}

// --- Debug sheet -----------------------------------------------------------

void DisplayUnitLink::SaveToDataBaseGBClick()
{
    dropLateRecords_ = false; // switched on by hand: every record counts again
    setLogToDataBase(!logToDataBase_);
}

UsbLogEvent DisplayUnitLink::GetLogEventGBClick(qint64 typed, bool &SetState)
{
    // Only the low 16 bits are kept: 70000 gives 4464, and -1 gives 65535.
    USBRecordBuf.Words[0] = static_cast<std::uint16_t>(static_cast<quint64>(typed) & 0xFFFF);
    return GetLogEvent(USBRecordBuf, SetState);
}

} // namespace dv
