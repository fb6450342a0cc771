/*
 * Walks a HID report descriptor's short items and sums, per report ID, the bits that each Input
 * and Output item declares as report size times report count. Push and Pop keep those globals on a
 * stack. From the sums come the byte lengths of the largest input and output report, one report ID
 * byte included. The result also records whether any Report ID item occurred.
 */
#include "platform/HidReportDescriptor.h"

#include <QList>
#include <QMap>

namespace dv {

namespace {
struct Globals {
    quint32 size = 0;
    quint32 count = 0;
    quint32 id = 0;
};

int bytesOf(const QMap<quint32, quint64> &bits)
{
    quint64 most = 0;
    for (quint64 b : bits)
        most = qMax(most, b);
    // Example: a largest report of 64 bits gives (64+7)/8+1 = 9 bytes; no Input or Output items
    // give 0.
    return most ? int((most + 7) / 8) + 1 : 0;
}
} // namespace

HidReportLengths parseReportDescriptor(const QByteArray &d)
{
    HidReportLengths out;
    Globals g;
    QList<Globals> stack;
    QMap<quint32, quint64> inputBits, outputBits;
    qsizetype i = 0;
    while (i < d.size()) {
        const auto prefix = static_cast<quint8>(d[i]);
        // The byte after 0xFE holds the data size; the extra two skip that size byte and the long
        // item's tag byte.
        if (prefix == 0xFE) { // long item: skipped whole
            if (i + 1 >= d.size())
                break;
            i += 3 + static_cast<quint8>(d[i + 1]);
            continue;
        }
        const int sizeCode = prefix & 3;
        // Size code 3 stands for four data bytes; an item that runs past the end of the descriptor
        // stops the walk.
        const int size = sizeCode == 3 ? 4 : sizeCode;
        if (i + 1 + size > d.size())
            break;
        quint32 value = 0;
        // Item data is little-endian: the first data byte is the lowest.
        for (int k = 0; k < size; ++k)
            value |= quint32(static_cast<quint8>(d[i + 1 + k])) << (8 * k);
        const int type = (prefix >> 2) & 3;
        const int tag = prefix >> 4;
        if (type == 1) { // global
            switch (tag) {
            case 7: g.size = value; break;
            case 8:
                g.id = value;
                out.numbered = true;
                break;
            case 9: g.count = value; break;
            // Push saves size, count and ID; Pop restores them, and a Pop with an empty stack
            // leaves them unchanged.
            case 10: stack.append(g); break;
            case 11:
                if (!stack.isEmpty())
                    g = stack.takeLast();
                break;
            default: break;
            }
        } else if (type == 0) { // main
            // Each Input or Output item adds its bits to the total of the report ID current at
            // that point.
            const quint64 bits = quint64(g.size) * g.count;
            if (tag == 8)
                inputBits[g.id] += bits;
            else if (tag == 9)
                outputBits[g.id] += bits;
        }
        i += 1 + size;
    }
    out.input = bytesOf(inputBits);
    out.output = bytesOf(outputBits);
    return out;
}

} // namespace dv
