/*
 * Owns the start-up objects and the order in which they are built and torn down. create installs
 * the error hook first, so main-form creation and data-module creation both run through it. The
 * secondary forms are then created with the main window as their parent and handed to it. The
 * destructor removes the forms before the main window and uninstalls the hook only if it is still
 * this one.
 */
#include "gui/EntrySequence.h"

#include "gui/Application.h"
#include "gui/DatabaseSwitch.h"
#include "platform/Prompter.h"

namespace dv {

EntrySequence::EntrySequence(RegistryStore &registry, Prompter &prompter, ErrorLog &log,
                             VolumeMonitor &volumes, HidDevice &hid)
    : Info(registry, prompter), dmDataBase(Info, prompter), prompter_(prompter), log_(log),
      volumes_(volumes), hid_(hid), hook_(log)
{
    Info.RegPath = QString::fromLatin1(kSettingsKeyPath);
}

EntrySequence::~EntrySequence()
{
    // The forms are children of the main window's lifetime: they go first.
    ReportSelectEX.reset();
    SerialNumberFRM.reset();
    ClearRecrds.reset();
    fShutDown.reset();
    fCraneInfo.reset();
    MainFrm.reset();
    auto *app = qobject_cast<Application *>(QCoreApplication::instance());
    // The hook is cleared only if it still points here, so a hook installed later by someone else
    // stays in place.
    if (app && app->hook() == &hook_)
        app->setHook(nullptr);
}

bool EntrySequence::create()
{
    // Whatever escapes a handler from here on reaches this sequence's error log.
    if (auto *app = qobject_cast<Application *>(QCoreApplication::instance()))
        app->setHook(&hook_);
    MainFrm = std::make_unique<TMainFrm>(Info, prompter_, log_, volumes_, hid_, dmDataBase);
    // The returned result reflects only FormCreate; the data-module step below does not affect it.
    const bool created = hook_.run([this] { MainFrm->FormCreate(); });
    fCraneInfo = std::make_unique<TfCraneInfo>(MainFrm.get());
    fShutDown = std::make_unique<TfShutDown>(MainFrm.get());
    MainFrm->setShutDownNotice(fShutDown.get());
    // The password prompter is handed over before createDataModule, so a server database can ask
    // for its password during that step.
    if (passwords_)
        MainFrm->setPasswordPrompter(*passwords_);
    // A server database may first want its password.
    hook_.run([this] { MainFrm->databases().createDataModule(); });
    ClearRecrds = std::make_unique<TClearRecrds>(dmDataBase, prompter_, MainFrm.get());
    SerialNumberFRM = std::make_unique<TSerialNumberFRM>(MainFrm.get());
    MainFrm->setForms(ClearRecrds.get(), SerialNumberFRM.get());
    ReportSelectEX = std::make_unique<TReportSelectEX>(dmDataBase, prompter_, QCoreApplication::applicationDirPath(),
                                                       MainFrm.get());
    MainFrm->setReportSelect(ReportSelectEX.get());
    return created;
}

} // namespace dv
