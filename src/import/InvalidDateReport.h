#pragma once

#include "import/ImportObserver.h"

#include <QByteArray>
#include <QString>

namespace dv {

// Counts the records stored from one file while passing every report on.
class StoredRecordCounter : public ImportObserver {
public:
    explicit StoredRecordCounter(ImportObserver *next) : next_(next) {}
    void fileStarted(const QString &fileName) override
    {
        if (next_)
            next_->fileStarted(fileName);
    }
    void recordStored(quint16 dwnldRecrd) override
    {
        ++stored_;
        if (next_)
            next_->recordStored(dwnldRecrd);
    }
    int stored() const { return stored_; }

private:
    ImportObserver *next_;
    int stored_ = 0;
};

// The error box text for a file whose reading stopped at a record with an
// invalid date or time: the file, the record (numbered as the other import
// boxes number them), what was wrong with it, how many records were stored
// and that the file was left where it is. `data` is the file's content.
QString invalidDateReport(const QString &path, const QByteArray &data, int storedRecords);

} // namespace dv
