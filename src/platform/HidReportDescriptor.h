#pragma once

#include <QByteArray>

namespace dv {

// What the link needs to know from a HID report descriptor: the longest
// input and output report, each counted with its report ID byte (0 when the
// device does not number its reports), and whether reports are numbered.
struct HidReportLengths {
    int input = 0;
    int output = 0;
    bool numbered = false;
};

// Reads the Report Size / Report Count / Report ID items of a descriptor and
// sums the Input and Output items per report. A damaged descriptor gives
// what was read before the damage.
HidReportLengths parseReportDescriptor(const QByteArray &descriptor);

} // namespace dv
