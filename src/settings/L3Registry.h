#pragma once

#include <QSet>
#include <QString>
#include <QVariant>
#include <cstdint>

namespace dv {

class RegistryStore;
class Prompter;

enum tINFOVARIABLE : std::uint8_t {
    ivDATABASEPATH = 0,
    ivDATABASENAME = 1,
    ivSUPERVISORPASSWORD = 2,
    ivLOGFILE = 3,
    ivSUPPRESSWARNINGS = 4,
    ivDELETEONREADLOGFILE = 5,
    ivBACKUPONREADLOGFILE = 6,
};

enum tInfoKind : std::uint8_t { ikText = 0, ikInteger = 1, ikReal = 2, ikBoolean = 3 };

struct tInfoEntry {
    const char *Name;
    tInfoKind Kind;
    QVariant Default;
};

// The settings store: seven typed settings under one registry key, read and
// written at each use (never cached). A read of a missing value stores its default.
class tInfo {
public:
    tInfo(dv::RegistryStore &reg, dv::Prompter &prompter);

    QString RegPath; // empty until the entry sequence sets it

    QString ReturnVariableName(int Indx) const;
    QVariant ReturnVariableConst(int Indx) const;
    // Invalid QVariant = the empty value (its text form is the empty text).
    QVariant ReturnVariable(int Indx);
    // Throws dv::EConvertError for a Boolean from a text that is no truth word
    // or number; dv::ERegistryException when the store refuses.
    void SetVariable(int Indx, const QVariant &V);

    // Conveniences over ReturnVariable.
    QString text(tINFOVARIABLE iv) { return TextOf(ReturnVariable(iv)); }
    bool flag(tINFOVARIABLE iv) { return ReturnVariable(iv).toBool(); }

    // Text form of a setting value: Booleans as "True"/"False", numbers in decimal.
    static QString TextOf(const QVariant &v);

    static const tInfoEntry &entry(int Indx);

    // "USB Link Enabled": whether the display-unit link is offered. Not one of
    // the seven settings (the settings grid does not show it); a missing or
    // unreadable value is False, and reading it never stores anything.
    bool usbLinkEnabled();

    // Default of "DataBase Path": <Documents>/VidedorovIzarir, no trailing separator.
    static QString defaultDatabaseFolder();

    // "Shift Starts": the start times of the day's shifts as "HH:mm" texts
    // separated by commas. Not one of the seven either; a missing or
    // unreadable value is "00:00" (one shift a day), and reading stores nothing.
    QString shiftStarts();
    // Throws dv::ERegistryException when the store refuses.
    void setShiftStarts(const QString &text);
    // "Database Server": a libpq URI (postgresql://user@host:port/dbname,
    // never with a password) naming the server database the program works
    // on; empty means the embedded database file of "DataBase Path" and
    // "DataBase Name". Not one of the seven values the settings grid shows.
    QString databaseServer();
    void setDatabaseServer(const QString &uri);

private:
    // Says once per problem, in a box, why a setting could not be read;
    // nothing for an empty text.
    void reportUnreadable(const QString &why);

    dv::RegistryStore &reg_;
    dv::Prompter &prompter_;
    QSet<QString> reported_;
};

// The key the entry sequence gives to Info.RegPath.
inline constexpr const char *kSettingsKeyPath = "\\SOFTWARE\\Vorsholt\\VidedorovIzarir";

} // namespace dv
