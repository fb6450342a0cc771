/*
 * Checks tInfo::usbLinkEnabled, a flag read from the "USB Link Enabled" value, which is not one of
 * the seven table entries. Each parameter either seeds that value with a given type or leaves it
 * missing. Among the listed cases, only dword 1 and the text "True" read as enabled. The read must
 * leave the stored value as it was and show no prompt.
 */
#include "platform/FileRegistryStore.h"
#include "settings/L3Registry.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace dv {
namespace {

const QString kKey = QString::fromLatin1(kSettingsKeyPath);
const QString kName = QStringLiteral("USB Link Enabled");

struct Stored {
    std::optional<RegValue> value;
    bool enabled;
};

// gtest uses this to print a parameter by its type, text and dword when a case fails.
void PrintTo(const Stored &s, std::ostream *os)
{
    if (!s.value)
        *os << "missing";
    else
        *os << "type " << int(s.value->type) << " " << s.value->text.toStdString() << " " << s.value->dword;
}

class UsbLinkSetting : public ::testing::TestWithParam<Stored> {};

TEST_P(UsbLinkSetting, readsTrueOnlyForATrueValueAndStoresNothing)
{
    QTemporaryDir dir{dvtest::home() + QStringLiteral("/config/usb-XXXXXX")};
    FileRegistryStore store{dir.path()};
    ScriptedPrompter prompter;
    tInfo info{store, prompter};
    info.RegPath = kKey;
    if (GetParam().value)
        store.write(kKey, kName, *GetParam().value);
    EXPECT_EQ(info.usbLinkEnabled(), GetParam().enabled);
    // Reading must not create or change the value, so a missing value stays missing.
    EXPECT_EQ(store.read(kKey, kName), GetParam().value);
    EXPECT_TRUE(prompter.shown().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Values, UsbLinkSetting,
                         ::testing::Values(Stored{std::nullopt, false}, Stored{RegValue::ofDWord(1), true},
                                           Stored{RegValue::ofDWord(0), false},
                                           Stored{RegValue::ofString(QStringLiteral("True")), true},
                                           Stored{RegValue::ofString(QStringLiteral("false")), false},
                                           Stored{RegValue::ofString(QStringLiteral("yes please")), false},
                                           Stored{RegValue::ofBinary(QByteArray(4, '\1')), false}));

TEST(UsbLinkSettingGrid, isNotOneOfTheSevenSettings)
{
    // The table holds indexes 0 to 6, and none of them may carry the USB setting's name.
    for (int i = 0; i < 7; ++i)
        EXPECT_NE(QString::fromLatin1(tInfo::entry(i).Name), kName);
}

} // namespace
} // namespace dv
