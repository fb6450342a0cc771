// The built program answers --version and --help on a machine without a
// display.
#include "Version.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace dv {

namespace {

TEST(ProgramVersion, AnsweredWithoutADisplay)
{
    // Removing the display variables means the program cannot reach a display, so both options
    // must be answered without one.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    for (const char *option : {"--version", "--help"}) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(DORVANEL_PROGRAM), {QString::fromLatin1(option)});
        // Allows 30 seconds for the process to finish.
        ASSERT_TRUE(p.waitForFinished(30000)) << option;
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << option;
        // stderr is added to the failure message to show why a nonzero code came back.
        EXPECT_EQ(p.exitCode(), 0) << option << ": " << p.readAllStandardError().toStdString();
        if (QLatin1String(option) == QLatin1String("--version")) {
            // The version line must match this format exactly, trailing newline included.
            EXPECT_EQ(out, QStringLiteral("dorvanel %1 (%2)\n").arg(QLatin1String(kFileVersion),
                                                                      QLatin1String(kReleaseDate)));
        } else {
            EXPECT_TRUE(out.startsWith(QStringLiteral("usage: dorvanel"))) << qPrintable(out);
        }
    }
}

} // namespace

} // namespace dv
