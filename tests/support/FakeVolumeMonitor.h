/*
 * Stands in for the volume monitor: a test edits list directly or through add, plug and unplug.
 * Plugging and unplugging also emit volumeChanged, and starts counts calls to start().
 */
#pragma once

#include "platform/VolumeMonitor.h"

namespace dv::dvtest {

// Volumes as a test sets them; plug and unplug send the monitor's notice.
class FakeVolumeMonitor : public VolumeMonitor {
public:
    QList<Volume> list;
    int starts = 0;

    QList<Volume> volumes() override { return list; }
    void start() override { ++starts; }

    void add(const QString &root, int bus = 7, const QString &fs = QStringLiteral("vfat"), bool system = false)
    {
        Volume v;
        v.root = root;
        v.device = QStringLiteral("/dev/fake");
        v.fileSystem = fs;
        v.busType = bus;
        v.system = system;
        list.append(v);
    }
    void plug(const QString &root, int bus = 7, const QString &fs = QStringLiteral("vfat"))
    {
        add(root, bus, fs);
        Q_EMIT volumeChanged(root, true);
    }
    void unplug(const QString &root)
    {
        // Every volume with this root is removed, and the notice is sent even when none matched.
        list.removeIf([&](const Volume &v) { return v.root == root; });
        Q_EMIT volumeChanged(root, false);
    }
};

} // namespace dv::dvtest
