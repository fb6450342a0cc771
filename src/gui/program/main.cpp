// The entry sequence: one copy per user, splash, settings key, the forms and
// the data module in their fixed order, the message loop, the lock released.
#include "core/AppHook.h"
#include "gui/Application.h"
#include "platform/ApplicationSignals.h"
#include "core/ErrorLog.h"
#include "core/ProgramInfo.h"
#include "gui/EntrySequence.h"
#include "gui/MainForm.h"
#include "gui/MainFormTexts.h"
#include "gui/ShutDown.h"
#include "gui/SplashScr.h"
#include "db/L3Data.h"
#include "platform/Documents.h"
#include "platform/FileRegistryStore.h"
#include "platform/HidDevice.h"
#include "platform/HidapiDevice.h"
#include "gui/MessageBoxPrompter.h"
#include "gui/PasswordPrompter.h"
#include "platform/SingleInstance.h"
#include "platform/LinuxVolumeMonitor.h"
#include "settings/L3Registry.h"

#include <QDateTime>

#include <cstdio>
#include <memory>

using namespace dv;

int main(int argc, char **argv)
{
    // --version and --help are answered before the application object
    // exists, so they need no display.
    if (const auto info = dv::programInfoOption({argv + 1, argv + argc})) {
        std::fputs(info->text.c_str(), stdout);
        return info->status;
    }

    Application app(argc, argv);
    dv::FileRegistryStore registry;
    dv::MessageBoxPrompter prompter;

    // A termination request from the system closes the main window as its
    // close button does; before the window is up it ends an open box.
    ApplicationSignals termination;
    TMainFrm *mainWindow = nullptr;
    bool stopRequested = false;
    QObject::connect(&termination, &ApplicationSignals::terminateRequested, &app, [&] {
        stopRequested = true;
        if (mainWindow && mainWindow->isVisible())
            mainWindow->close();
        else
            QCoreApplication::exit(0);
    });

    // 1, 2. One copy per user; the second one says so and ends, touching nothing.
    dv::SingleInstance instance;
    if (!instance.tryLock()) {
        std::fprintf(stderr, "%s\n", dv::kAlreadyRunning);
        std::fflush(stderr);
        prompter.ask(dv::Prompt{dv::MsgKind::Warning, QString::fromLatin1(dv::kAlreadyRunning),
                                dv::mbOK, dv::mbOK, QString::fromLatin1(dv::kAlreadyRunningCaption)});
        return 0;
    }

    // 3.
    auto splash = std::make_unique<TfSplashScreen>();
    splash->showAndPaint();
    // A box of the start-up (the database search) must not open behind it.
    prompter.setBeforeBox([&splash] {
        if (splash)
            splash->hide();
    });

    // 4, 5.
    // The title names the application only: a display name would be appended
    // to every window's caption by the platform.
    QApplication::setApplicationName(QString::fromLatin1(dv::kApplicationTitle));

    ErrorLog log([] { return dv::GetMyDocuments(); }, [] { return QDateTime::currentDateTime(); });
    AppHook hook(log);
    app.setHook(&hook);

    dv::LinuxVolumeMonitor volumes;
    // The real HID link only where the display-unit link is offered; the
    // standard build keeps the inert one.
    std::unique_ptr<dv::HidDevice> hidDevice;
    tInfo settings(registry, prompter);
    settings.RegPath = QString::fromLatin1(kSettingsKeyPath);
    if (settings.usbLinkEnabled())
        hidDevice = std::make_unique<dv::HidapiDevice>();
    else
        hidDevice = std::make_unique<dv::NoHidDevice>();
    dv::HidDevice &hid = *hidDevice;

    // 6. Each creation handler's failure is logged and the sequence goes on.
    // A server database's password box must not open behind the splash either.
    dv::PasswordDialogPrompter passwords;
    passwords.setBeforeAsk([&splash] {
        if (splash)
            splash->hide();
    });
    EntrySequence program(registry, prompter, log, volumes, hid);
    program.setPasswordPrompter(&passwords);
    program.create();
    mainWindow = program.MainFrm.get();
    prompter.setParent(mainWindow);

    // 7.
    splash.reset();

    // 8. The first show runs the window's show handler.
    int rc = 0;
    if (!stopRequested) {
        program.MainFrm->show();
        rc = QApplication::exec();
    }

    // 9.
    instance.release();
    return rc;
}
