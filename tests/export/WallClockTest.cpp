/*
 * Checks that WallClock::fromStored turns stored texts into ISO time without fractions. A space
 * separator or missing seconds still parse. An impossible day or hour, free text, or empty input
 * gives empty text.
 */
#include "export/WallClock.h"

#include <gtest/gtest.h>

namespace dv {

namespace {

TEST(WallClock, storedTextsBecomeTheExportedTimeWithoutZoneOrFraction)
{
    const struct {
        const char *stored;
        const char *exported; // empty: not a date-time
    } cases[] = {
        {"2024-03-01T07:05:09.123", "2024-03-01T07:05:09"},
        {"2024-03-01T07:05:09", "2024-03-01T07:05:09"},
        {"2024-03-01 07:05:09.000", "2024-03-01T07:05:09"},
        {"2024-03-01T07:05", "2024-03-01T07:05:00"},
        {"2024-02-30T07:05:09.000", ""},
        {"2024-03-01T25:00:00.000", ""},
        {"next tuesday", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WallClock::fromStored(QByteArrayView(c.stored)).isoText(), QByteArray(c.exported)) << c.stored;
}

} // namespace

} // namespace dv
