#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dv {

// "NAME VERSION (RELEASE DATE)", the line --version prints.
std::string versionLine(std::string_view program);

// What a program prints for an option it answers without starting.
struct InfoAnswer {
    int status;
    std::string text;
};

// The window program's own command line: --version and --help are answered
// before any window or display connection exists, so they work on a machine
// without a display. Anything else (the toolkit's own options) starts the
// program; nullopt then.
std::optional<InfoAnswer> programInfoOption(const std::vector<std::string_view> &args);

} // namespace dv
