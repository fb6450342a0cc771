/*
 * Tests the Connect to Server dialog: its place in the Database menu, how its fields build a
 * postgresql URI without the password, what an unreachable server or an empty field does, and that
 * a typed or prompted password reaches the server but is never written under the home or
 * configuration folders. A loopback server on its own thread plays the password exchange and
 * records each password it gets. withConnectDialog works the modal dialog from a zero-delay timer.
 * One test needs a real server and is skipped, or failed when one is required, if none is
 * configured.
 */
#include "gui/ServerConnectDialog.h"

#include "db/DatabaseLocation.h"
#include "gui/DatabaseSwitch.h"
#include "gui/MainFormTestFixture.h"
#include "gui/PasswordPrompter.h"
#include "gui/SettingsPage.h"
#include "support/Engine.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace dv {

namespace {

// A server that speaks just enough of the database protocol to ask for a
// password, records the one it is given and refuses it. It runs on a thread
// of its own, since the client library connects while the test waits.
class PasswordAskingServer {
public:
    // Binds to port 0 on the loopback address so the system picks a free port, then reads the
    // chosen port back with getsockname before the serving thread starts.
    PasswordAskingServer()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listener_, reinterpret_cast<sockaddr *>(&a), len) != 0 || ::listen(listener_, 8) != 0
            || ::getsockname(listener_, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            ADD_FAILURE() << "the test server cannot listen";
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    // Shutting down and closing the listener makes the accept blocked in serve fail, ending its
    // loop so join can return.
    ~PasswordAskingServer()
    {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    PasswordAskingServer(const PasswordAskingServer &) = delete;
    PasswordAskingServer &operator=(const PasswordAskingServer &) = delete;

    QString uri() const
    {
        return QStringLiteral("postgresql://fleet@127.0.0.1:%1/office?sslmode=disable").arg(port_);
    }
    QStringList passwords() const
    {
        // Locked because the serving thread appends while the test reads.
        std::lock_guard<std::mutex> lock(mutex_);
        return passwords_;
    }

private:
    // Loops because read may return fewer bytes than asked; returns false on end of stream or
    // error, so a client that hangs up mid-message ends talk quietly.
    static bool readAll(int fd, void *to, std::size_t n)
    {
        auto *p = static_cast<char *>(to);
        while (n > 0) {
            const ssize_t got = ::read(fd, p, n);
            if (got <= 0)
                return false;
            p += got;
            n -= std::size_t(got);
        }
        return true;
    }
    // Appends v as four bytes, most significant first, the order the protocol's length and code
    // fields use.
    static void put32(QByteArray &b, quint32 v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            b.append(char((v >> shift) & 0xFF));
    }
    static quint32 get32(const unsigned char *p) { return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]; }
    static void send(int fd, const QByteArray &b) { [[maybe_unused]] const ssize_t n = ::write(fd, b.constData(), std::size_t(b.size())); }

    // Serves one client at a time until the listener is shut down; each connection is handled by
    // talk and then closed.
    void serve()
    {
        for (;;) {
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0)
                return;
            talk(fd);
            ::close(fd);
        }
    }
    void talk(int fd)
    {
        // Requests for encryption are declined; then comes the start-up message.
        for (;;) {
            unsigned char head[8];
            if (!readAll(fd, head, sizeof head))
                return;
            // The first word of each start-up-phase message is its full length including the eight
            // header bytes, so the remainder is the length minus 8; a length of 8 leaves nothing
            // more to read.
            QByteArray rest(int(get32(head)) - 8, '\0');
            if (!readAll(fd, rest.data(), std::size_t(rest.size())))
                return;
            const quint32 code = get32(head + 4);
            // Any other code is taken as the start-up message itself, which ends the loop.
            if (code != 80877103 && code != 80877104)
                break;
            // A single N byte declines the request; the loop then reads the client's next message.
            send(fd, "N");
        }
        QByteArray ask("R");
        put32(ask, 8);
        put32(ask, 3); // a clear-text password, please
        send(fd, ask);
        // After the start-up phase each message carries a one-byte type before its length, so this
        // header is five bytes.
        unsigned char head[5];
        if (!readAll(fd, head, sizeof head) || head[0] != 'p')
            return; // no password given: the client hangs up
        // The length counts its own four bytes, so the body is the length minus 4.
        QByteArray password(int(get32(head + 1)) - 4, '\0');
        if (!readAll(fd, password.data(), std::size_t(password.size())))
            return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            passwords_ << QString::fromUtf8(password.left(password.indexOf('\0')));
        }
        // Severity, code and message, each a letter tag followed by zero-terminated text, with a
        // last zero byte ending the list.
        const QByteArray fields = QByteArray("SFATAL") + '\0' + "C28P01" + '\0'
            + "Mpassword authentication failed for user \"fleet\"" + '\0' + '\0';
        QByteArray refusal("E");
        // The length covers the fields and its own four bytes, but not the E type byte.
        put32(refusal, quint32(fields.size() + 4));
        send(fd, refusal + fields);
    }

    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    QStringList passwords_;
};

// Answers the password box from a script; an empty script is a cancel.
struct ScriptedPasswords : PasswordPrompter {
    QStringList script;
    QStringList asked; // the location of each box
    // Records the location before answering, so a test can see the box was shown even once the
    // script has run out.
    std::optional<QString> askPassword(const QString &location, const QString &) override
    {
        asked << location;
        if (script.isEmpty())
            return std::nullopt;
        return script.takeFirst();
    }
};

// Every file under a folder that holds `text`.
QStringList filesHolding(const QString &folder, const QByteArray &text)
{
    QStringList out;
    // Hidden files and subfolders are searched too, so a password written into a dot-file would
    // also be found.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (dvtest::readFile(path).contains(text))
            out << path;
    }
    return out;
}

// Opens "Connect to Server…" from the menu and lets `fill` work on the dialog
// while it is open; the dialog is closed afterwards if it still is.
void withConnectDialog(apptest::Start &s, const std::function<void(ServerConnectDialog &)> &fill)
{
    // The timer fires inside the modal dialog's event loop, since trigger below returns only after
    // the dialog closes; that is also why the by-reference captures stay valid.
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<ServerConnectDialog *>(QApplication::activeModalWidget());
        // ASSERT_NE returns only from this lambda, so a missing dialog fails the test without
        // running fill.
        ASSERT_NE(d, nullptr);
        fill(*d);
        if (d->isVisible())
            d->reject();
    });
    s.window->ConnectToServer1->trigger();
}

TEST(ConnectToServer, sitsBesideLoadDatabaseFile)
{
    apptest::Start s;
    s.show();
    const QList<QAction *> items = s.window->DataBase1->actions();
    const qsizetype load = items.indexOf(s.window->LoadDatabaseFile1);
    ASSERT_GE(load, 0);
    ASSERT_LT(load + 1, items.size());
    EXPECT_EQ(items[load + 1], s.window->ConnectToServer1);
    EXPECT_EQ(s.window->ConnectToServer1->text(), QStringLiteral("Connect to Server…"));
}

TEST(ConnectToServer, theFieldsMakeAUriThatNeverHoldsThePassword)
{
    apptest::Start s;
    struct Case {
        const char *host;
        int port;
        const char *database, *user, *ssl, *uri;
    };
    // The second case shows the host's surrounding spaces trimmed, a space in the database name
    // percent-encoded and an empty user left out; the third shows an IPv6 host put in brackets.
    const Case cases[] = {
        {"dbhost", 5432, "fleet", "office", "prefer", "postgresql://office@dbhost:5432/fleet?sslmode=prefer"},
        {" db.example.org ", 6543, "north pit", "", "verify-full",
         "postgresql://db.example.org:6543/north%20pit?sslmode=verify-full"},
        {"::1", 5433, "fleet", "o'brien", "disable", "postgresql://o'brien@[::1]:5433/fleet?sslmode=disable"},
    };
    ServerConnectDialog d(s.window->databases(), *s.info, s.prompter);
    EXPECT_EQ(ServerConnectDialog::sslModes(), (QStringList{"disable", "allow", "prefer", "require", "verify-ca", "verify-full"}));
    for (const Case &c : cases) {
        d.HostED->setText(QString::fromUtf8(c.host));
        d.PortSE->setValue(c.port);
        d.DatabaseED->setText(QString::fromUtf8(c.database));
        d.UserED->setText(QString::fromUtf8(c.user));
        d.SslModeCB->setCurrentText(QString::fromUtf8(c.ssl));
        d.PasswordED->setText(QStringLiteral("s3cret"));
        EXPECT_EQ(d.uri().toStdString(), c.uri);
        // The setting fills a new dialog with the same fields.
        s.info->setDatabaseServer(d.uri());
        ServerConnectDialog again(s.window->databases(), *s.info, s.prompter);
        EXPECT_EQ(again.uri().toStdString(), d.uri().toStdString());
        // The new dialog's password field is empty even though the dialog that made the stored URI
        // had one set.
        EXPECT_TRUE(again.PasswordED->text().isEmpty());
    }
}

TEST(ConnectToServer, aServerThatCannotBeReachedOrAFieldMissingChangesNothing)
{
    apptest::Start s;
    s.show();
    const QString file = s.window->DatabaseInUse->toolTip();
    s.prompter.clear();
    // A port nothing listens on: bound, then let go.
    int freePort = 0;
    {
        PasswordAskingServer probe;
        freePort = QUrl(probe.uri()).port();
    }
    QStringList seen;
    withConnectDialog(s, [&](ServerConnectDialog &d) {
        // The first OK comes with the host empty and gives only the missing-field message; the
        // second tries the free port and gives the error message, and neither closes the dialog.
        d.HostED->clear();
        d.DatabaseED->setText(QStringLiteral("fleet"));
        d.Buttons->button(QDialogButtonBox::Ok)->click();
        d.HostED->setText(QStringLiteral("127.0.0.1"));
        d.PortSE->setValue(freePort);
        d.SslModeCB->setCurrentText(QStringLiteral("disable"));
        d.Buttons->button(QDialogButtonBox::Ok)->click();
        seen << (d.isVisible() ? QStringLiteral("still open") : QStringLiteral("closed"));
    });
    ASSERT_EQ(s.prompter.shown().size(), 2);
    EXPECT_EQ(s.prompter.shown()[0].text, QStringLiteral("Give the server's host name and the name of the database."));
    EXPECT_EQ(s.prompter.shown()[1].kind, MsgKind::Error);
    EXPECT_FALSE(s.prompter.shown()[1].text.isEmpty());
    EXPECT_EQ(seen, QStringList{QStringLiteral("still open")});
    // After the failed attempts the stored server setting is still empty and the file database
    // stays open with its event table active.
    EXPECT_TRUE(s.info->databaseServer().isEmpty());
    EXPECT_TRUE(s.db->connected());
    EXPECT_TRUE(s.db->L3EventTbl.active());
    EXPECT_EQ(s.window->DatabaseInUse->toolTip(), file);
}

TEST(ConnectToServer, theTypedPasswordGoesToTheServerAndNowhereElse)
{
    PasswordAskingServer server;
    apptest::Start s;
    s.show();
    withConnectDialog(s, [&](ServerConnectDialog &d) {
        d.setUri(server.uri());
        d.PasswordED->setText(QStringLiteral("s3cret-typed"));
        d.Buttons->button(QDialogButtonBox::Ok)->click();
        // The password field is emptied after OK even though the connection was refused.
        EXPECT_TRUE(d.PasswordED->text().isEmpty());
    });
    EXPECT_EQ(server.passwords(), QStringList{QStringLiteral("s3cret-typed")});
    ASSERT_FALSE(s.prompter.shown().isEmpty());
    EXPECT_EQ(s.prompter.shown().last().kind, MsgKind::Error);
    EXPECT_TRUE(s.info->databaseServer().isEmpty());
    EXPECT_TRUE(filesHolding(dvtest::home(), "s3cret-typed").isEmpty());
    EXPECT_TRUE(filesHolding(s.config.path(), "s3cret-typed").isEmpty());
}

TEST(ConnectToServer, atStartAServerThatWantsAPasswordAsksForItThroughTheSeam)
{
    PasswordAskingServer server;
    ScriptedPasswords passwords;
    passwords.script << QStringLiteral("s3cret-at-start");
    // The setup callback stores the server URI and installs the scripted prompter before the
    // program's start-up connects.
    apptest::Start s(apptest::Start::WithDatabase, apptest::Start::WithProductFolder, {}, {}, [&](apptest::Start &st) {
        st.info->setDatabaseServer(server.uri());
        st.program->setPasswordPrompter(&passwords);
    });
    ASSERT_FALSE(passwords.asked.isEmpty());
    EXPECT_EQ(passwords.asked.first(), displayLocation(server.uri()));
    EXPECT_EQ(server.passwords(), QStringList{QStringLiteral("s3cret-at-start")});
    // The test server refuses every password, so no connection remains.
    EXPECT_FALSE(s.db->connected());
    EXPECT_TRUE(filesHolding(s.config.path(), "s3cret-at-start").isEmpty());
}

TEST(ConnectToServer, aServerDatabaseOpensIsRememberedAndOpensAgainAtTheNextStart)
{
    QString why;
    // Without a configured test server the test is skipped, unless the run demands one, in which
    // case it fails with the reason.
    if (dvtest::testServerUri(&why).isEmpty()) {
        if (dvtest::serverRequired())
            FAIL() << why.toStdString();
        GTEST_SKIP() << why.toStdString();
    }
    dvtest::FreshDb server(dvtest::Engine::PostgreSQL);
    QString uri;
    {
        // Leaving this block destroys the first program, so the second start has only the stored
        // setting to go by.
        apptest::Start s;
        s.show();
        withConnectDialog(s, [&](ServerConnectDialog &d) {
            d.setUri(server.location());
            d.SslModeCB->setCurrentText(QStringLiteral("disable"));
            uri = d.uri();
            d.Buttons->button(QDialogButtonBox::Ok)->click();
            EXPECT_FALSE(d.isVisible());
        });
        EXPECT_TRUE(s.prompter.shown().isEmpty()) << qPrintable(s.prompter.texts().join(u'\n'));
        EXPECT_EQ(s.info->databaseServer(), uri);
        EXPECT_EQ(s.db->Location(), uri);
        EXPECT_TRUE(s.db->L3EventTbl.active() && s.db->L3DownLoadTbl.active() && s.db->L3EquipmentTbl.active());
        EXPECT_EQ(s.window->DatabaseInUse->toolTip(), QStringLiteral("Server: ") + displayLocation(uri));
    }
    apptest::Start again(apptest::Start::WithDatabase, apptest::Start::WithProductFolder, {}, {},
                         [&](apptest::Start &st) { st.info->setDatabaseServer(uri); });
    again.show();
    EXPECT_EQ(again.db->Location(), uri);
    EXPECT_TRUE(again.window->DatabaseInUse->toolTip().startsWith(QStringLiteral("Server: ")));
}

TEST(ConnectToServer, loadDatabaseFileIsTheWayBackToAFile)
{
    apptest::Start s;
    s.show();
    // A server URI is stored directly; choosing a file through Load Database File must then clear
    // it.
    s.info->setDatabaseServer(QStringLiteral("postgresql://fleet@dbhost:5432/office"));
    const QString other = apptest::productFolder() + QStringLiteral("/Other.mdb");
    dv::createDatabase(other);
    s.window->Settings->setFileChooser([&](const QString &, const QString &) { return other; });
    s.window->LoadDatabaseFile1->trigger();
    EXPECT_TRUE(s.info->databaseServer().isEmpty());
    EXPECT_EQ(s.window->DatabaseInUse->toolTip(), other);
}

} // namespace

} // namespace dv
