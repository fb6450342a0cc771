/*
 * Keeps each registry key as one REGEDIT4-style text file under the config root. fileFor turns a
 * key path into a file path. read, write and whyUnreadable go through load and save and leave the
 * parsing to RegFileFormat. A write loads the whole file, sets one value and saves all of it. It
 * throws ERegistryException rather than replace a file it could not read. whyUnreadable explains
 * why read found nothing; like openOrCreateKey, it creates a fresh file for a key that has none.
 */
#include "platform/FileRegistryStore.h"

#include "core/Errors.h"
#include "platform/RegFileFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace dv {

namespace {

QStringList keyParts(const QString &keyPath)
{
    // Example: "\SOFTWARE\A\B" splits into SOFTWARE, A and B, with the empty piece before the
    // first backslash skipped; SOFTWARE is then dropped in any letter case, leaving A/B.
    QStringList parts = keyPath.split(u'\\', Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.first().compare(QLatin1String("SOFTWARE"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    // One dot, dot-dot or slash component refuses the whole path, so a file can never lie outside
    // the root or on an unintended level.
    for (const QString &p : parts)
        if (p == QLatin1String(".") || p == QLatin1String("..") || p.contains(u'/'))
            return {};
    return parts;
}

QString headerFor(const QString &keyPath)
{
    QString path = keyPath;
    // Example: "\SOFTWARE\A" gives the header [HKEY_CURRENT_USER\SOFTWARE\A]; unlike the file
    // path, the header keeps SOFTWARE.
    while (path.startsWith(u'\\'))
        path.remove(0, 1);
    return QStringLiteral("[HKEY_CURRENT_USER\\") + path + u']';
}

// Reads the file's bytes; nullopt (and why) when it exists but cannot be
// read, nothing when it does not exist.
std::optional<QByteArray> load(const QString &file, QString *why = nullptr)
{
    QFile f(file);
    // A missing file yields an empty array, which callers take as a key with no values; nullopt is
    // kept for a file that exists but cannot be read.
    if (!f.exists())
        return QByteArray();
    if (!f.open(QIODevice::ReadOnly)) {
        if (why)
            *why = f.errorString();
        return std::nullopt;
    }
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (why)
            *why = f.errorString();
        return std::nullopt;
    }
    return bytes;
}

// Empty when saved, else why not.
QString save(const QString &file, const QByteArray &bytes)
{
    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("the folder ") + QDir::toNativeSeparators(folder) + QStringLiteral(" cannot be made");
    QSaveFile f(file);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file whole.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        return f.errorString();
    return {};
}

} // namespace

FileRegistryStore::FileRegistryStore(QString configRoot) : root_(std::move(configRoot)) {}

QString FileRegistryStore::defaultConfigRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString FileRegistryStore::fileFor(const QString &keyPath) const
{
    const QStringList parts = keyParts(keyPath);
    if (parts.isEmpty() || root_.isEmpty())
        return {};
    return root_ + u'/' + parts.join(u'/') + QStringLiteral(".reg");
}

bool FileRegistryStore::openOrCreateKey(const QString &keyPath)
{
    const QString file = fileFor(keyPath);
    if (file.isEmpty())
        return false;
    const QFileInfo info(file);
    // An existing entry is never rewritten; it only has to be a readable file.
    if (info.exists())
        return info.isFile() && info.isReadable();
    return save(file, RegFileFormat::fresh(headerFor(keyPath)).bytes()).isEmpty();
}

std::optional<RegValue> FileRegistryStore::read(const QString &keyPath, const QString &name)
{
    const QString file = fileFor(keyPath);
    if (file.isEmpty())
        return std::nullopt;
    const std::optional<QByteArray> bytes = load(file);
    // An empty file and an unreadable one both read as a missing value; whyUnreadable tells the
    // two apart.
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    return RegFileFormat::parse(*bytes).value(name);
}

QString FileRegistryStore::whyUnreadable(const QString &keyPath, const QString &name)
{
    const QString file = fileFor(keyPath);
    if (file.isEmpty())
        return {};
    const QString where = QStringLiteral("the settings file ") + QDir::toNativeSeparators(file);
    const QFileInfo info(file);
    if (info.isDir())
        return where + QStringLiteral(" is a folder, not a file");
    // A missing file is created here, so the next write finds a proper header; text is returned
    // only if that creation fails.
    if (!info.exists()) {
        const QString why = save(file, RegFileFormat::fresh(headerFor(keyPath)).bytes());
        return why.isEmpty() ? QString() : where + QStringLiteral(" cannot be made (") + why + u')';
    }
    QString why;
    const std::optional<QByteArray> bytes = load(file, &why);
    if (!bytes)
        return where + QStringLiteral(" cannot be read (") + why + u')';
    // The file was read, so the only reason left is a value line whose bytes are not UTF-8.
    if (RegFileFormat::parse(*bytes).undecodable(name))
        return QStringLiteral("the value '") + name + QStringLiteral("' in ") + where
            + QStringLiteral(" holds bytes that are not UTF-8 text");
    return {};
}

void FileRegistryStore::write(const QString &keyPath, const QString &name, const RegValue &value)
{
    const QString file = fileFor(keyPath);
    const auto refuse = [&name, &file](const QString &why) {
        QString text = QStringLiteral("Failed to set data for '%1'").arg(name);
        if (!why.isEmpty())
            text += QStringLiteral(": the settings file ") + QDir::toNativeSeparators(file) + u' ' + why;
        throw ERegistryException(text);
    };
    // refuse always throws, so no later step of this call runs after it.
    if (file.isEmpty() || name.isEmpty())
        refuse(QString());
    // A file we cannot read is never replaced: that would lose its other values.
    QString why;
    const std::optional<QByteArray> bytes = load(file, &why);
    if (!bytes)
        refuse(QStringLiteral("cannot be read (") + why + QStringLiteral("); it was left as it is"));
    // An empty or missing file starts from a fresh header instead of parsing nothing.
    RegFileFormat content = bytes->isEmpty() ? RegFileFormat::fresh(headerFor(keyPath))
                                             : RegFileFormat::parse(*bytes);
    content.set(name, value);
    why = save(file, content.bytes());
    if (!why.isEmpty())
        refuse(QStringLiteral("cannot be written (") + why + u')');
}

} // namespace dv
