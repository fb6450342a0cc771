#include "import/ReadLogData.h"

#include "core/Errors.h"
#include "db/L3Data.h"
#include "import/ImportObserver.h"
#include "import/ImportWait.h"
#include "import/LogEventRow.h"
#include "import/LogReader.h"
#include "platform/Prompter.h"
#include "settings/L3Registry.h"

#include <exception>
#include <optional>
#include <vector>

namespace dv {

using dv::LogEvent;

ReadLogData::ReadLogData(TdmDataBase &db, tInfo &info, dv::Prompter &prompter, ImportState &state)
    : db_(db), info_(info), prompter_(prompter), state_(state)
{
}

bool ReadLogData::warningsSuppressed()
{
    // Read at each box, so a change made while a box is open counts.
    return forceSuppress_ || info_.flag(ivSUPPRESSWARNINGS);
}

void ReadLogData::GetDateTimeStamp()
{
    const ExcavRec_t &rec = state_.ExcavatorData.ExcavRecs;
    const dv::LogDateTime t = dv::decodeLogDateTime(rec.Time, rec.Date);
    db_.DateTime_Stamp = clock_.make(t.year, t.month, t.day, t.hours, t.mins, t.secs);
}

bool ReadLogData::run(const QString &serial, ImportObserver *observer)
{
    state_.LogToDataBase = false;
    bool result = true;
    dv::LogReader reader(state_.Ms1);
    // Where the good records start: the walk below meets every problem (and
    // shows its box) before anything is written.
    std::vector<qsizetype> good;
    dv::LogDateTime last{};
    bool haveLast = false;
    bool sawDatabase = false;
    std::exception_ptr fatal;

    try {
        LogEvent ev;
        while (reader.next(ev)) {
            const auto n = [&ev] { return QString::number(ev.index); };
            switch (ev.kind) {
            case LogEvent::Kind::FoundTermination:
                state_.ExcavatorData = ev.data;
                state_.LogToDataBase = false;
                result = false;
                if (!warningsSuppressed())
                    prompter_.show(dv::MsgKind::Error, QStringLiteral("Found Termination in Record ") + n()
                                                           + QStringLiteral(" But record discarded"));
                break;
            case LogEvent::Kind::ErrorReading:
                if (!ev.cutShort)
                    state_.ExcavatorData = ev.data;
                state_.LogToDataBase = false;
                result = false;
                if (!warningsSuppressed())
                    prompter_.show(dv::MsgKind::Error, QStringLiteral("Error Reading Data in Record ") + n());
                break;
            case LogEvent::Kind::Record: {
                state_.ExcavatorData = ev.data;
                state_.LogToDataBase = true;
                ++state_.DwnldRecrd; // a 16-bit count: wraps from 65535 to 0
                if (!db_.connected()) {
                    prompter_.show(dv::MsgKind::Warning, QStringLiteral("Connection to DataBase Failed"));
                    result = false;
                    break;
                }
                sawDatabase = true;
                // An invalid date ends the walk here; the records before it are still stored.
                const ExcavRec_t &rec = ev.data.ExcavRecs;
                last = dv::decodeLogDateTime(rec.Time, rec.Date);
                haveLast = true;
                good.push_back(ev.offset);
                if (observer)
                    observer->recordStored(state_.DwnldRecrd);
                break;
            }
            }
        }
    } catch (...) {
        fatal = std::current_exception();
    }

    // The data module's stamp is the last stored record's, made once: a local
    // date-time per row costs a time-zone lookup.
    if (haveLast)
        db_.DateTime_Stamp = clock_.make(last.year, last.month, last.day, last.hours, last.mins, last.secs);

    try {
        if (db_.connected() || (sawDatabase && !good.empty()))
            store(serial, good, result && !fatal);
    } catch (...) {
        // The error that ended the walk is the one worth reporting.
        if (!fatal)
            throw;
    }
    if (fatal)
        std::rethrow_exception(fatal);

    prompter_.show(dv::MsgKind::Plain,
                   QString::number(reader.recordsRead()) + QStringLiteral(" Records were read into Database"));
    return result;
}

void ReadLogData::store(const QString &serial, const std::vector<qsizetype> &offsets, bool clean)
{
    std::optional<LedgerEntry> ledger;
    if (ledger_) {
        ledger = *ledger_;
        ledger->pending = ledger->pending && clean;
    }
    const QByteArrayView data(state_.Ms1);
    // One transaction per attempt: a busy database leaves nothing behind, so
    // the whole file is simply written again once the other import is done.
    try {
        untilNotBusy(db_, wait_, [&] {
            db_.StoreDownload(serial, [&](qint32 downLoad, dv::EventBulkInsert &events) {
                dv::LogEventRow row;
                for (const qsizetype offset : offsets)
                    events.add(row.make(data, offset, downLoad));
            }, ledger ? &*ledger : nullptr);
        });
    } catch (const dv::EDatabaseBusy &) {
        throw; // says so itself
    } catch (const dv::EPasswordRequired &) {
        throw; // the window asks for it
    } catch (const dv::EDatabaseError &e) {
        // A full disk, a damaged file: the operator must know the file is not in.
        throw dv::EDatabaseError(e.message()
                                 + QStringLiteral(". Nothing of this file was stored; it was left where it is."));
    }
}

} // namespace dv
