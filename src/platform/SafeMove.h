#pragma once

#include <QString>

#include <functional>

namespace dv {

// Points of a move across file systems, for whoever watches it (tests stop
// the move there as a crash would).
enum class MoveStep { Copying, Copied, Renamed };
using MoveHook = std::function<void(MoveStep)>;

// Moves the file `from` to `to` so that at every moment it is whole in at
// least one of the two places. On one file system it is one rename. Across
// file systems it is copied to "<to>.part", flushed to disk with its folder,
// renamed to `to`, and only then is `from` removed; a ".part" left by a
// crash is overwritten by the next attempt. An existing `to` is never
// replaced: when it holds the same bytes (a move that crashed before the
// source went) the source is removed, else the move fails.
// Empty on success, else why it failed (then `from` is where it was).
QString moveFileSafely(const QString &from, const QString &to, const MoveHook &hook = {}, bool alwaysCopy = false);

// Renames `from` to `to` on one file system, failing with EEXIST rather than
// replacing a file already there. 0 or the errno of the failure.
int renameWithoutReplacing(const QString &from, const QString &to);

} // namespace dv
