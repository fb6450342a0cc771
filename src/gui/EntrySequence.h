#pragma once

#include "core/AppHook.h"
#include "db/L3Data.h"
#include "gui/ClearRecords.h"
#include "gui/CraneInfo.h"
#include "gui/EditSerial.h"
#include "gui/MainForm.h"
#include "gui/ReportSelEX_DB.h"
#include "gui/ShutDown.h"
#include "settings/L3Registry.h"

#include <memory>

namespace dv {

class ErrorLog;
class HidDevice;
class PasswordPrompter;
class Prompter;
class RegistryStore;
class VolumeMonitor;

// The program's objects in the order the entry sequence makes them: the
// settings store with its key, the main window, the crane information form,
// the shutdown notice, the data module, the clear-records form, the serial
// number form and the report selection form. The program's main and the tests
// build the same sequence; only the platform services handed in differ.
class EntrySequence {
public:
    EntrySequence(RegistryStore &registry, Prompter &prompter, ErrorLog &log, VolumeMonitor &volumes,
                  HidDevice &hid);
    ~EntrySequence();
    EntrySequence(const EntrySequence &) = delete;
    EntrySequence &operator=(const EntrySequence &) = delete;

    // Makes the window and the forms and runs their creation handlers in
    // order; a handler's failure goes to the error log and the sequence goes
    // on. Answers whether the main window's creation handler completed.
    bool create();
    // Asks for a server database's password instead of the program's box
    // (set before create()).
    void setPasswordPrompter(PasswordPrompter *passwords) { passwords_ = passwords; }

    tInfo Info;          // the key is set on construction
    TdmDataBase dmDataBase; // inert until create() runs its creation handler
    std::unique_ptr<TMainFrm> MainFrm;
    std::unique_ptr<TfCraneInfo> fCraneInfo;
    std::unique_ptr<TfShutDown> fShutDown;
    std::unique_ptr<TClearRecrds> ClearRecrds;
    std::unique_ptr<TSerialNumberFRM> SerialNumberFRM;
    std::unique_ptr<TReportSelectEX> ReportSelectEX;

private:
    Prompter &prompter_;
    ErrorLog &log_;
    VolumeMonitor &volumes_;
    HidDevice &hid_;
    PasswordPrompter *passwords_ = nullptr;
    AppHook hook_;
};

} // namespace dv
