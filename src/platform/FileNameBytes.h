#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace dv {

// File names as the bytes the file system holds. A name that is UTF-8 reads
// as its characters; each byte of a name that is not UTF-8 (a Latin-1 name
// written by another system) becomes one lone surrogate U+DC80..U+DCFF, so
// the name turns back into the very same bytes. Qt's own conversion would
// turn such a byte into U+FFFD and the file could no longer be reached.
QString decodeFileName(const QByteArray &bytes);
QByteArray encodeFileName(const QString &name);

// The name as a person reads it: an undecodable byte shows as U+FFFD.
QString displayFileName(const QString &name);

// Names of the entries of `folder` that are files (or links to files), in
// the file system's order; empty when the folder cannot be read.
QStringList fileNamesIn(const QString &folder);

// Removes the file; 0 or the errno of the failure.
int removeFile(const QString &path);

} // namespace dv
