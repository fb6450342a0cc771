/*
 * Drives one HID device through hidapi. devices() rebuilds paths_ on each enumeration, so the list
 * index given to setDeviceIndex() picks the path that open() uses. open() sizes reports from the
 * sysfs report descriptor and starts a reader thread, which passes reports and read failures back
 * to the object's thread by queued calls. close() stops and joins that thread before the handle is
 * closed.
 */
#include "platform/HidapiDevice.h"

#include "core/Errors.h"
#include "platform/HidReportDescriptor.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <hidapi.h>

namespace dv {

namespace {
// Used when the descriptor cannot be read: the usual full-speed report.
constexpr int kDefaultReportLength = 65;

// Maps a device path to its descriptor file by its last component, e.g. /dev/hidraw3 gives
// /sys/class/hidraw/hidraw3/device/report_descriptor; empty when the file cannot be opened.
QByteArray descriptorOf(const QByteArray &path)
{
    // hidraw devices publish their report descriptor in sysfs.
    const QString node = QFileInfo(QString::fromLocal8Bit(path)).fileName();
    QFile f(QStringLiteral("/sys/class/hidraw/%1/device/report_descriptor").arg(node));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString hex4(unsigned short v) { return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper(); }
} // namespace

HidapiDevice::HidapiDevice(QObject *parent) : HidDevice(parent) { hid_init(); }

HidapiDevice::~HidapiDevice()
{
    close();
    hid_exit();
}

QList<HidDeviceInfo> HidapiDevice::devices() const
{
    QList<HidDeviceInfo> list;
    // Cleared first so that paths_[i] is always the path of list entry i.
    paths_.clear();
    hid_device_info *all = hid_enumerate(0, 0);
    for (hid_device_info *d = all; d; d = d->next) {
        const QString path = QString::fromLocal8Bit(d->path);
        QString name = d->product_string ? QString::fromWCharArray(d->product_string) : QString();
        if (name.isEmpty())
            name = QStringLiteral("HID-compliant vendor-defined device");
        list << HidDeviceInfo{QStringLiteral("HID\\VID_%1&PID_%2\\%3").arg(hex4(d->vendor_id), hex4(d->product_id), path),
                              name};
        paths_.push_back(QByteArray(d->path));
    }
    hid_free_enumeration(all);
    return list;
}

bool HidapiDevice::present() const { return !devices().isEmpty(); }

void HidapiDevice::setDeviceIndex(int index)
{
    if (index == index_)
        return;
    const bool wasActive = active();
    close();
    index_ = index;
    if (wasActive)
        open();
}

void HidapiDevice::setActive(bool on)
{
    if (on && !active())
        open();
    else if (!on)
        close();
}

void HidapiDevice::open()
{
    // Enumerates when no list has been read yet, so an index set before any devices() call still
    // resolves.
    if (paths_.empty())
        devices();
    if (index_ < 0 || static_cast<std::size_t>(index_) >= paths_.size())
        throw EInOutError(QStringLiteral("No HID device %1 to open").arg(index_));
    const QByteArray path = paths_[static_cast<std::size_t>(index_)];
    dev_ = hid_open_path(path.constData());
    if (!dev_)
        throw EInOutError(QStringLiteral("The HID device %1 does not open").arg(QString::fromLocal8Bit(path)));
    const HidReportLengths lengths = parseReportDescriptor(descriptorOf(path));
    // A length of 0 or less, from a missing or unusable descriptor, falls back to 65.
    outputLength_ = lengths.output > 0 ? lengths.output : kDefaultReportLength;
    inputLength_ = lengths.input > 0 ? lengths.input : kDefaultReportLength;
    numbered_ = lengths.numbered;
    // close() left stop_ true, so it must be cleared before the thread starts or the loop would
    // exit at once.
    stop_ = false;
    reader_ = std::thread([this] { readLoop(); });
}

void HidapiDevice::close()
{
    // Joining before hid_close keeps the reader from using a closed handle; the 50 ms read timeout
    // bounds the wait.
    stop_ = true;
    if (reader_.joinable())
        reader_.join();
    if (dev_) {
        hid_close(dev_);
        dev_ = nullptr;
    }
}

void HidapiDevice::readLoop()
{
    QByteArray buf(qMax(inputLength_, 2) + 1, '\0');
    while (!stop_) {
        // A short timeout so a close is noticed soon.
        const int n = hid_read_timeout(dev_, reinterpret_cast<unsigned char *>(buf.data()), size_t(buf.size()), 50);
        if (n < 0) {
            // hid_read_timeout gives -1 on failure; the close is queued to the object's thread
            // because this thread cannot join itself, and the return lets that join finish.
            QMetaObject::invokeMethod(this, [this] { readFailed(); }, Qt::QueuedConnection);
            return;
        }
        if (n == 0)
            continue;
        // Unnumbered reports come without their ID; the link expects it first.
        QByteArray report = numbered_ ? buf.left(n) : QByteArray(1, '\0') + buf.left(n);
        // The report is captured by value; the active() check drops reports still queued when the
        // link was closed.
        QMetaObject::invokeMethod(
            this, [this, report] { if (active()) Q_EMIT reportReceived(report); }, Qt::QueuedConnection);
    }
}

void HidapiDevice::readFailed()
{
    close();
    Q_EMIT closed();
}

bool HidapiDevice::write(const QByteArray &report)
{
    if (!dev_ || report.isEmpty())
        return false;
    return hid_write(dev_, reinterpret_cast<const unsigned char *>(report.constData()), size_t(report.size())) >= 0;
}

} // namespace dv
