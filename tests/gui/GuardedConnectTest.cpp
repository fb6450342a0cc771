// Handlers connected through the guarded connect catch inside the slot: the
// exception reaches the application's hook (error log) and the widget that
// sent the signal keeps working.
#include "core/AppHook.h"
#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "gui/Application.h"
#include "gui/GuardedConnect.h"
#include "gui/LogFileGroup.h"
#include "gui/LogFileListPage.h"
#include "gui/LogFileListPageWorld.h"
#include "platform/RegistryStore.h"
#include "support/TestEnv.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace dv {

namespace {

// A settings store whose every write fails, as a read-only or full disk does.
class RefusingStore : public RegistryStore {
public:
    // Opening always succeeds and reads return a zero DWORD, so only the write fails.
    bool openOrCreateKey(const QString &) override { return true; }
    std::optional<RegValue> read(const QString &, const QString &) override { return RegValue::ofDWord(0); }
    void write(const QString &, const QString &name, const RegValue &) override
    {
        // Every write throws, so each settings change ends in an exception inside the slot that
        // made it.
        throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(name));
    }
};

// The application's hook pointed at an error log in a folder of the test's own.
class HookedApp : public ::testing::Test {
protected:
    // A temporary documents folder under the test home, removed when the fixture is destroyed.
    QTemporaryDir docs{dvtest::home() + QStringLiteral("/docs-XXXXXX")};
    // The log asks for its folder through this callback, so it writes into the fixture's own
    // folder.
    ErrorLog log{[this] { return docs.path(); }};
    AppHook hook{log};

    void SetUp() override
    {
        // Made in SetUp so the folder exists before any handler throws.
        QDir().mkpath(docs.path() + QStringLiteral("/VidedorovIzarir"));
        // Routes exceptions caught by guarded slots to this fixture's hook and log.
        app()->setHook(&hook);
    }
    // The hook is cleared so later tests do not log into a folder that has already been deleted.
    void TearDown() override { app()->setHook(nullptr); }
    static Application *app() { return qobject_cast<Application *>(QCoreApplication::instance()); }
    int logged(const char *className) const
    {
        // Counts the "Error Class:" lines naming this class in the log file, one per logged
        // exception.
        return int(dvtest::readFile(log.logFilePath()).count(QByteArray("Error Class: ") + className));
    }
};

TEST_F(HookedApp, RefusedSettingsWriteFromACheckBoxIsLoggedAndTheBoxKeepsWorking)
{
    ASSERT_NE(app(), nullptr);
    fixture::Db db;
    RefusingStore refusing;
    // Settings built on the refusing store, with the registry path copied from the fixture so
    // writes go to the same key names.
    tInfo info(refusing, db.prompter);
    info.RegPath = db.info.RegPath;
    pagetest::FakeVolumeMonitor volumes;
    LogFileGroup group;
    LogFileListPage page(info, db.db, db.prompter, volumes, db.state, group);
    group.show();

    QCheckBox *box = group.BackupOnReadCB;
    QSignalSpy toggles(box, &QCheckBox::toggled);
    // Each click toggles the box and logs one more refused write: after click 3 there are three
    // toggles and three log entries.
    for (int click = 1; click <= 3; ++click) {
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_EQ(toggles.count(), click);
        EXPECT_EQ(logged("ERegistryException"), click);
    }
    // The box is still enabled after its handler threw three times.
    EXPECT_TRUE(box->isEnabled());
}

TEST_F(HookedApp, EveryKindOfExceptionFromAButtonIsCaughtInsideTheSlot)
{
    QPushButton button(QStringLiteral("Go"));
    button.show();
    int calls = 0;
    // Four handlers used in turn, so eight clicks hit each one twice.
    const QList<std::function<void()>> raise{
        [] { throw EDatabaseError(QStringLiteral("database is locked")); },
        [] { throw std::runtime_error("plain"); },
        [] { throw EAbort(QStringLiteral("Operation aborted")); }, // quiet: never logged
        [] {},
    };
    // `calls` advances before the handler throws, so it counts every click that reached the slot.
    guardedConnect(&button, &QPushButton::clicked, &button, [&] { raise.at(calls++ % raise.size())(); });
    for (int i = 0; i < 8; ++i)
        QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(calls, 8);
    // Two database errors logged, no aborts and two plain runtime errors, found by their message
    // line.
    EXPECT_EQ(logged("EDatabaseError"), 2);
    EXPECT_EQ(logged("EAbort"), 0);
    EXPECT_EQ(dvtest::readFile(log.logFilePath()).count("Error Message: plain"), 2);
}

TEST_F(HookedApp, HandlerMayTakeFewerArgumentsThanTheSignal)
{
    QCheckBox box;
    QList<bool> seen;
    int bare = 0;
    // One handler takes the bool the signal sends, the other takes nothing; both are connected to
    // the same signal.
    guardedConnect(&box, &QCheckBox::toggled, &box, [&](bool on) { seen << on; });
    guardedConnect(&box, &QCheckBox::toggled, &box, [&] { ++bare; });
    box.setChecked(true);
    box.setChecked(false);
    // The one-argument handler sees each new state; the bare handler runs just as often.
    EXPECT_EQ(seen, (QList<bool>{true, false}));
    EXPECT_EQ(bare, 2);
}

} // namespace

} // namespace dv
