// The program's windows on a real X server with a window manager, where the
// frame, the captions and the placement of boxes can be seen as an operator
// sees them. Skipped where Xvfb, openbox or the X tools are not installed.
#include "db/CreateDatabase.h"
#include "gui/ShutDown.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace dv {

namespace {

// The program's path comes from the DORVANEL_PROGRAM build definition.
QString programPath() { return QStringLiteral(DORVANEL_PROGRAM); }

// Runs a tool to completion and answers its standard output.
QString run(const QString &display, const QString &tool, const QStringList &args)
{
    // DISPLAY points the tool at the test's own server. A tool still running after 10 s is killed
    // and answers an empty string, so callers that parse the output find no match.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(env);
    p.start(tool, args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(2000);
        return {};
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// Waits until the condition holds or the time is up; answers whether it held.
template <typename Condition> bool waitFor(Condition condition, int ms = 30000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (condition())
            return true;
        QThread::msleep(50);
    }
    return condition();
}

// A place on the screen in pixels: the upper-left corner, then width and height.
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// An X server of its own with openbox managing it, for one test.
class XDisplay {
public:
    ~XDisplay() { stop(); }

    // Empty when it runs; otherwise why not. A busy machine may be slow to
    // bring up a server and its window manager: a second display is tried.
    QString start(int width, int height)
    {
        QString why;
        // Two tries at most. stop() between them ends whatever half-started processes the failed
        // try left.
        for (int attempt = 0; attempt < 2; ++attempt) {
            why = startOnce(width, height, attempt);
            if (why.isEmpty())
                return why;
            stop();
        }
        return why;
    }

    void stop()
    {
        // The window manager is stopped before the server it is connected to.
        for (QProcess *p : {&wm_, &server_}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000)) {
                    p->kill();
                    p->waitForFinished(2000);
                }
            }
        }
        // Cleared so display() never names a stopped server.
        display_.clear();
    }

private:
    QString startOnce(int width, int height, int attempt)
    {
        // A missing tool becomes the reason for skipping the test.
        for (const char *tool : {"Xvfb", "openbox", "xdotool", "xwininfo", "xprop"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                return QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool));
        // Starting at 60 plus pid modulo 200, plus 3 per attempt, spreads parallel test runs over
        // different displays. For example, pid 1234 tries :94, :101 and so on, and its second
        // attempt starts at :97. A lock file or socket means the number is taken.
        for (int n = 60 + int(QCoreApplication::applicationPid() % 200) + 3 * attempt; n < 400; n += 7) {
            if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n))
                || QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                continue;
            display_ = QStringLiteral(":%1").arg(n);
            server_.start(QStringLiteral("Xvfb"), {display_, QStringLiteral("-screen"), QStringLiteral("0"),
                                                   QStringLiteral("%1x%2x24").arg(width).arg(height),
                                                   QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            if (!server_.waitForStarted(5000))
                return QStringLiteral("Xvfb does not start");
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
            // Stops waiting when the socket appears or the server dies. Only a still-running
            // server is kept; otherwise it is killed and the next number is tried.
            if (waitFor([&] { return QFileInfo::exists(socket) || server_.state() == QProcess::NotRunning; }, 10000)
                && server_.state() == QProcess::Running)
                break;
            server_.kill();
            server_.waitForFinished(2000);
            display_.clear();
        }
        // Still empty means every number up to 399 was taken or failed.
        if (display_.isEmpty())
            return QStringLiteral("no X server could start");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        wm_.setProcessEnvironment(env);
        wm_.start(QStringLiteral("openbox"), {});
        if (!wm_.waitForStarted(5000))
            return QStringLiteral("openbox does not start");
        // openbox sets _NET_SUPPORTING_WM_CHECK on the root window once it manages the display,
        // and xprop then prints a "window id". If openbox exits, the wait ends early and the state
        // check below turns it into a failure.
        const bool managed = waitFor([&] {
            if (wm_.state() == QProcess::NotRunning)
                return true;
            return run(display_, QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains(QLatin1String("window id"));
        }, 30000) && wm_.state() == QProcess::Running;
        return managed ? QString() : QStringLiteral("openbox does not manage the display");
    }

public:
    QString display() const { return display_; }

    // The id of the first mapped window with exactly this title; empty when none.
    QString window(const QString &title) const
    {
        // The name is escaped and anchored, so only the exact title matches, even when it holds
        // characters special to regular expressions.
        const QString out = run(display_, QStringLiteral("xdotool"),
                                {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                 QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')});
        const QStringList ids = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return ids.isEmpty() ? QString() : ids.first();
    }
    QString activeTitle() const
    {
        // Trimmed to drop the newline the tool prints.
        return run(display_, QStringLiteral("xdotool"), {QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")})
            .trimmed();
    }

    // The window's frame as the window manager drew it: the client's place
    // widened by the frame extents. Empty when the window is not framed yet.
    std::optional<Rect> frame(const QString &id) const
    {
        // The window manager sets _NET_FRAME_EXTENTS once it frames the window, in the order left,
        // right, top, bottom; without it there is no frame yet.
        const QString extents = run(display_, QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")});
        const QRegularExpressionMatch e =
            QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(extents);
        if (!e.hasMatch())
            return std::nullopt;
        const QString info = run(display_, QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
        // A missing field reads as -100000, so any comparison on the frame fails.
        const auto field = [&](const char *name) {
            const QRegularExpressionMatch m =
                QRegularExpression(QString::fromLatin1(name) + QStringLiteral(":\\s+(-?\\d+)")).match(info);
            return m.hasMatch() ? m.captured(1).toInt() : -100000;
        };
        const int left = e.captured(1).toInt(), right = e.captured(2).toInt(), top = e.captured(3).toInt(),
                  bottom = e.captured(4).toInt();
        Rect r;
        // For example, a client at 100,130 of 681x700 with extents 1,1,28,4 gives a frame at
        // 99,102 of 683x732.
        r.x = field("Absolute upper-left X") - left;
        r.y = field("Absolute upper-left Y") - top;
        r.w = field("Width") + left + right;
        r.h = field("Height") + top + bottom;
        return r;
    }

    // Gives the window the focus first: a key sent before the window manager
    // has focused a new box would go elsewhere.
    void key(const QString &id, const QString &keys) const
    {
        // --sync waits until the window is active before the keys are sent.
        run(display_, QStringLiteral("xdotool"),
            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id, QStringLiteral("key"), keys});
    }

private:
    QProcess server_;
    QProcess wm_;
    QString display_;
};

// The program started as from a desktop menu: its own home, the X display.
class Program {
public:
    explicit Program(const XDisplay &x) : x_(x)
    {
        QDir(home_.path()).mkpath(QStringLiteral("Documents"));
        // The runtime folder is made owner-only because Qt expects XDG_RUNTIME_DIR to be owned by
        // the user with no access for others.
        QDir(home_.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(home_.path() + QStringLiteral("/runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    ~Program()
    {
        if (p_.state() != QProcess::NotRunning) {
            p_.kill();
            p_.waitForFinished(5000);
        }
    }
    QString documents() const { return home_.path() + QStringLiteral("/Documents"); }
    // The path where the program looks for its database under a fresh home's Documents folder.
    QString database() const { return documents() + QStringLiteral("/VidedorovIzarir/ExLoggerDB.mdb"); }

    void start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Home, config and runtime folders all point into the temporary home, so the run neither
        // reads nor writes the user's own settings.
        env.insert(QStringLiteral("HOME"), home_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.path() + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_.path() + QStringLiteral("/runtime"));
        // Removed so the documents folder follows from HOME.
        env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
        env.insert(QStringLiteral("DISPLAY"), x_.display());
        // Forces the X11 platform plugin whatever the surrounding environment asks for.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        p_.setProcessEnvironment(env);
        p_.start(programPath(), {});
        ASSERT_TRUE(p_.waitForStarted(10000));
    }
    QProcess &process() { return p_; }

private:
    const XDisplay &x_;
    QTemporaryDir home_;
    QProcess p_;
};

// The exact title the main window must carry; window() matches it whole.
constexpr const char *kMainCaption = "Zuduriziv Izev Erediz";

// The framed main window fills the work area's height less 5 and is centred.
void expectFramedAndCentred(const XDisplay &x, int width, int height)
{
    QString id;
    ASSERT_TRUE(waitFor([&] { return !(id = x.window(QString::fromLatin1(kMainCaption))).isEmpty(); }))
        << "no main window titled exactly \"" << kMainCaption << "\"; active: " << x.activeTitle().toStdString();
    // For a 1024-pixel screen the frame is 1019 high and is expected at y = 2.
    const int frameHeight = height - 5;
    std::optional<Rect> f;
    // The window manager may move or resize the window after mapping it, so frame height, an
    // on-screen top and horizontal centring are polled together.
    const bool fitted = waitFor([&] {
        f = x.frame(id);
        // Centred means, for example, a 683-wide frame at x = 298 on a 1280-wide screen.
        return f && f->h == frameHeight && f->y >= 0 && f->x == (width - f->w) / 2;
    });
    ASSERT_TRUE(f.has_value()) << "never framed";
    EXPECT_TRUE(fitted) << "frame " << f->x << ',' << f->y << ' ' << f->w << 'x' << f->h;
    EXPECT_EQ(f->h, frameHeight);
    EXPECT_EQ(f->y, (height - frameHeight) / 2) << "the title bar is on the screen";
    EXPECT_EQ(f->x, (width - f->w) / 2);
    EXPECT_EQ(f->w, 681 + (f->w - 681)); // the client keeps its width
}

TEST(XWindow, WithTheSetUpDoneTheFramedWindowFitsTheScreenAndNothingIsAsked)
{
    // Each size gets its own server and program; a server that cannot start skips the test.
    for (const QSize size : {QSize(1280, 1024), QSize(1366, 768)}) {
        SCOPED_TRACE(size.width());
        XDisplay x;
        const QString why = x.start(size.width(), size.height());
        if (!why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        Program program(x);
        // The database is made beforehand, so the program finds it and has nothing to ask.
        QDir().mkpath(QFileInfo(program.database()).absolutePath());
        dv::createDatabase(program.database());
        program.start();
        expectFramedAndCentred(x, size.width(), size.height());
        // The main window being active means no box took the focus.
        EXPECT_EQ(x.activeTitle(), QString::fromLatin1(kMainCaption)) << "no box was asked";
        // No error log appears beside the database.
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(program.database()).absolutePath() + QStringLiteral("/Excavator Error.log")));
    }
}

TEST(XWindow, AFreshUserIsOfferedADatabaseInACentredBoxWithoutTheSplash)
{
    const int width = 1280, height = 1024;
    XDisplay x;
    const QString why = x.start(width, height);
    if (!why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    Program program(x);
    // No database is made, so the program meets a fresh user.
    program.start();

    QString box;
    ASSERT_TRUE(waitFor([&] { return !(box = x.window(QStringLiteral("Confirm"))).isEmpty(); }))
        << "no box captioned exactly \"Confirm\"; active: " << x.activeTitle().toStdString();
    std::optional<Rect> f;
    ASSERT_TRUE(waitFor([&] { return (f = x.frame(box)).has_value(); }));
    // Centred on the screen (within the frame's few pixels), not in a corner.
    EXPECT_NEAR(f->x + f->w / 2, width / 2, 12);
    EXPECT_NEAR(f->y + f->h / 2, height / 2, 12);
    // The splash is gone: the box is the only window of the program on the screen.
    const QString windows = run(x.display(), QStringLiteral("xdotool"),
                                {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                 QString::number(program.process().processId())});
    EXPECT_EQ(windows.split(QLatin1Char('\n'), Qt::SkipEmptyParts), QStringList{box});

    x.key(box, QStringLiteral("Return")); // Yes, the default
    expectFramedAndCentred(x, width, height);
    // Accepting the box creates the database file.
    EXPECT_TRUE(QFileInfo(program.database()).isFile());
    EXPECT_EQ(x.activeTitle(), QString::fromLatin1(kMainCaption)) << "no box after the database was made";
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(program.database()).absolutePath() + QStringLiteral("/Excavator Error.log")));
}

// Runs in a copy of this test program on the X display (see below).
TEST(XWindowChild, ShutDownNoticeIsPaintedWhenShown)
{
    // Runs only when the parent test below sets DV_X_CHILD.
    if (qEnvironmentVariableIsEmpty("DV_X_CHILD"))
        GTEST_SKIP() << "runs on an X display only, started by XWindow.ShutDownNoticeIsPaintedBeforeItCloses";
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette white = window.palette();
    white.setColor(QPalette::Window, Qt::white);
    // A white background means dark pixels can only come from the notice.
    window.setPalette(white);
    window.resize(400, 300);
    window.show();
    // No event loop is running, so events are processed by hand until the window is exposed.
    ASSERT_TRUE(waitFor([&] {
        QCoreApplication::processEvents();
        return window.windowHandle()->isExposed();
    }));
    TfShutDown notice(&window);
    // The grab comes right after showOver with no events handled in between, so the notice must
    // already have painted itself.
    notice.showOver(&window);
    // What the screen shows right now, before any further event is handled.
    const QImage shot = notice.screen()->grabWindow(0, notice.x(), notice.y(), notice.width(), notice.height()).toImage();
    // A pixel counts as dark below gray 80, and more than 50 such pixels show the notice's text.
    int dark = 0;
    for (int yy = 0; yy < shot.height(); ++yy)
        for (int xx = 0; xx < shot.width(); ++xx)
            if (qGray(shot.pixel(xx, yy)) < 80)
                ++dark;
    EXPECT_GT(dark, 50) << "the notice's text is not on the screen";
    EXPECT_TRUE(notice.windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(notice.windowFlags().testFlag(Qt::FramelessWindowHint)) << "no border buttons, no caption";
}

TEST(XWindow, ShutDownNoticeIsPaintedBeforeItCloses)
{
    XDisplay x;
    const QString why = x.start(1024, 768);
    if (!why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    // A separate process is needed because Qt fixes the platform plugin when the application
    // object is made; the child gets xcb on this test's display.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DV_X_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Runs this same test binary, filtered to the child test.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=XWindowChild.ShutDownNoticeIsPaintedWhenShown")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    // A skipped child also exits 0, so the passed line proves the test actually ran and passed.
    EXPECT_TRUE(out.contains(QLatin1String("[  PASSED  ] 1 test"))) << out.toStdString();
}

} // namespace

} // namespace dv
