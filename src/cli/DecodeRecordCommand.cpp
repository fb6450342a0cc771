// dorvanel-cli decode-record [--crane-type NAME] WORD...: decodes one
// display-unit record as the event writer and the debug sheet do, for the
// bench technician who reads words off a display unit.
#include "cli/CliCommands.h"

#include "db/CraneType.h"
#include "db/UsbEventRow.h"

#include <QTextStream>

#include <cstdio>
#include <optional>

namespace {

// Prints the reason and the usage text to stderr. It returns 2, the status every argument error of
// this verb ends with.
int usage(const QString &why)
{
    std::fprintf(stderr,
                 "dorvanel-cli decode-record: %s\n"
                 "usage: dorvanel-cli decode-record [--crane-type NAME] WORD...\n"
                 "       up to eight record words, word 0 first: decimal (negative as 16-bit\n"
                 "       two's complement) or 0x hexadecimal; NAME a machine type such as HydLC\n"
                 "       or an ordinal 0 to 255 (default HydPT)\n",
                 why.toLocal8Bit().constData());
    return 2;
}

// A word as typed: decimal or 0x hexadecimal, cut to 16 bits.
std::optional<std::uint16_t> parseWord(const QString &text)
{
    // A "0x" or "0X" prefix takes hexadecimal digits, and a sign after the prefix is refused.
    // Without the prefix a decimal is read, where a leading "+" is refused but "-" is taken.
    bool ok = false;
    qlonglong v = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const QString digits = text.mid(2);
        if (digits.isEmpty() || digits.startsWith(u'+') || digits.startsWith(u'-'))
            return std::nullopt;
        v = static_cast<qlonglong>(digits.toULongLong(&ok, 16));
    } else {
        if (text.startsWith(u'+'))
            return std::nullopt;
        v = text.toLongLong(&ok, 10);
    }
    if (!ok)
        return std::nullopt;
    // Keeps only the low 16 bits, so "-1" gives 0xFFFF, "65537" gives 1 and "0x1FFFF" gives
    // 0xFFFF.
    return static_cast<std::uint16_t>(static_cast<qulonglong>(v) & 0xFFFF);
}

QString craneTypeText(int ordinal)
{
    // For an ordinal craneTypeName has no name for, it gives empty text, and the bare number is
    // shown instead.
    const QString name = dv::craneTypeName(ordinal);
    return name.isEmpty() ? QString::number(ordinal) : name;
}

} // namespace

namespace dv {

int runDecodeRecord(const QStringList &args)
{
    // Without --crane-type the type is HydPT. Words fill rec.Words from index 0, in the order they
    // are given.
    int crnType = dv::HydPT;
    dv::USBRecord rec;
    int words = 0;
    bool optionsEnd = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (!optionsEnd && a == QLatin1String("--")) {
            optionsEnd = true;
            continue;
        }
        // Both "--crane-type NAME" and "--crane-type=NAME" are accepted, and a later one overrides
        // an earlier one. After "--", neither form is read as an option.
        if (!optionsEnd && (a == QLatin1String("--crane-type") || a.startsWith(QLatin1String("--crane-type=")))) {
            QString name;
            if (a.contains(u'=')) {
                name = a.mid(a.indexOf(u'=') + 1);
            } else if (++i < args.size()) {
                name = args[i];
            } else {
                return usage(QStringLiteral("--crane-type needs a machine type"));
            }
            const auto t = dv::parseCraneType(name);
            if (!t)
                return usage(QStringLiteral("unknown machine type '%1'").arg(name));
            crnType = *t;
            continue;
        }
        // Only "--" marks an option, so "-1" reaches parseWord as a negative decimal.
        if (!optionsEnd && a.startsWith(QLatin1String("--")))
            return usage(QStringLiteral("unknown option '%1'").arg(a));
        const auto w = parseWord(a);
        if (!w)
            return usage(QStringLiteral("'%1' is not a record word").arg(a));
        // A ninth word is refused before it is stored, which keeps the index in 0..7.
        if (words == 8)
            return usage(QStringLiteral("a record has at most eight words"));
        rec.Words[static_cast<std::size_t>(words++)] = *w;
    }
    if (words == 0)
        return usage(QStringLiteral("no record word given"));

    const dv::UsbEventRow row = dv::decodeUsbEventRow(rec, crnType, u'.');
    QTextStream out(stdout);
    // Each field prints as "Name: value", or as "Name:" alone when the value is empty.
    auto line = [&out](const char *name, const QString &value) {
        out << name << ':';
        if (!value.isEmpty())
            out << ' ' << value;
        out << '\n';
    };
    line("Class", QString::number(row.Event.Class));
    line("Code", QString::number(row.Event.Code));
    line("State", row.SetState ? QStringLiteral("On") : QStringLiteral("Off"));
    // The optional fields are printed only when the decoder filled them in.
    if (row.ErrorCode)
        line("ErrorCode", *row.ErrorCode);
    if (row.ErrorState)
        line("ErrorState", *row.ErrorState);
    if (row.Program)
        line("Program", QString::number(*row.Program));
    if (row.Reeving)
        line("Reeving", QString::number(*row.Reeving));
    if (row.FlyFitted)
        line("FlyFitted", *row.FlyFitted);
    if (row.Data1)
        line("Data1", *row.Data1);
    const bool valid = row.Stamp.valid();
    if (valid)
        line("DateTime", row.Stamp.text());
    line("EndsLog", row.EndsLog ? QStringLiteral("true") : QStringLiteral("false"));
    // When the decoded row resets the type, this line shows HydPT instead of the type that was
    // asked for.
    line("CrnType", craneTypeText(row.ResetsCrnType ? int(dv::HydPT) : crnType));
    line("DebugText", dv::debugSheetEventText(row.Event.Code));
    // The exit status follows the Posted line: 0 for a valid stamp, 1 otherwise, so a script can
    // tell the two apart from the status alone.
    if (valid) {
        line("Posted", QStringLiteral("yes"));
        return 0;
    }
    line("Posted", QStringLiteral("no (invalid date %1)").arg(row.Stamp.text()));
    return 1;
}

} // namespace dv
