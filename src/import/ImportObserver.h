#pragma once

#include <QString>
#include <QtGlobal>

namespace dv {

// Reports progress of an import to whoever shows it (window or console).
class ImportObserver {
public:
    virtual ~ImportObserver() = default;
    virtual void fileStarted(const QString & /*fileName*/) {}
    // DwnldRecrd after each record taken for storing, while the file is walked
    // and before anything is written (so repainting here runs no event loop
    // inside a write); a window may throttle repaints.
    virtual void recordStored(quint16 /*dwnldRecrd*/) {}
    // The file's rows are committed; its backup or deletion comes next.
    virtual void fileStored(const QString & /*fileName*/) {}
};

} // namespace dv
