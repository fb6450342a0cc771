#pragma once

#include <QDate>
#include <QString>

#include <functional>

namespace dv {

class Prompter;
class TdmDataBase;

// Clearing old records by date range: the events whose day lies between From
// and To (both included, whatever the time), then every download left without
// events, each delete reported in an information box. The clear-records form
// and `dorvanel-cli clear` both run it. GUI thread (or the CLI's only thread).
class RecordClearing {
public:
    struct Result {
        int events = 0;
        int downloads = 0;
        bool eventsFailed = false;
        bool downloadsFailed = false;
        bool failed() const { return eventsFailed || downloadsFailed; }
    };

    RecordClearing(TdmDataBase &db, Prompter &prompter);

    // Called with the engine's reason when a delete fails (the boxes only say
    // that it failed); nothing by default.
    void setErrorSink(std::function<void(const QString &)> sink) { errorSink_ = std::move(sink); }

    // The Delete button: the event delete; when it removed rows, the download
    // cleanup, then the event and download tables reopened.
    Result run(const QDate &from, const QDate &to);

    // "N Event Records Deleted!" (or "Error Deleting Event Records!", and 0).
    int DeleteEventRecordRange(const QDate &from, const QDate &to, bool *failed = nullptr);
    // "N Downloads Records Deleted!" (or "Error Deleting Download Records!", and 0).
    int DeleteDownloadRecordRange(bool *failed = nullptr);

private:
    void inform(const QString &text);

    TdmDataBase &db_;
    Prompter &prompter_;
    std::function<void(const QString &)> errorSink_;
};

} // namespace dv
