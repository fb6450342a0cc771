#pragma once

#include "cli/CliDatabasePath.h"
#include "db/L3Data.h"
#include "platform/FileRegistryStore.h"
#include "platform/StreamPrompter.h"
#include "settings/L3Registry.h"

#include <QDate>
#include <QString>

#include <cstdio>
#include <optional>

namespace dv {

// "dorvanel-cli: <text>" on standard error.
void cliComplain(const QString &text);

// A day given as yyyy/MM/dd; nothing for any other text or a day the
// calendar does not have.
std::optional<QDate> parseCliDay(const QString &text);

// What a verb that works on the database holds, built in the order the
// window builds them: the settings store, a prompter that prints each box as
// a line on `boxes`, the settings and the data module.
struct CliSession {
    explicit CliSession(std::FILE *boxes);

    dv::FileRegistryStore registry;
    dv::StreamPrompter prompter;
    tInfo info;
    TdmDataBase db;

    // Opens the database named by --db (`given`), else the one the settings
    // name. On failure prints why and answers false.
    bool open(const QString &given);
};

} // namespace dv
