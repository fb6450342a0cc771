#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

namespace dv {

class Connection;

// Gives the pages a large delete freed back to the file system, a bounded
// number per step, on the data module's own connection between operations
// (a zero-interval timer on the GUI thread), so the operator never waits for
// a whole vacuum. Works on files made to shrink (auto_vacuum = INCREMENTAL,
// as create-db makes them); on any other file it does nothing.
class SpaceReclaimer : public QObject {
    Q_OBJECT
public:
    static constexpr int kPagesPerStep = 256;

    explicit SpaceReclaimer(Connection &connection, QObject *parent = nullptr);

    // Starts stepping from the event loop; a second call while running does nothing.
    void start();
    bool running() const { return timer_.isActive(); }
    // One step: frees at most kPagesPerStep pages in a transaction of its own.
    // Answers true while free pages are left. A step that finds a transaction
    // open (or the file busy) frees nothing and answers true, to try again.
    bool step();
    // Every step at once (the command-line tool has no event loop to wait for).
    void finish();
    // Pages of the file that are free (PRAGMA freelist_count); 0 when closed.
    int freePages() const;

Q_SIGNALS:
    void finished();

private:
    void stop();
    bool shrinkable() const;

    Connection &connection_;
    QString path_; // the file stepping started on; another file stops it
    QTimer timer_;
    bool waiting_ = false; // the last step found a transaction open
};

} // namespace dv
