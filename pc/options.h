// Machine options of the PC stand-in: the words at the front of every
// program's command line that set up the simulated PC, as the machine and its
// parts read them (pc/options.cpp parses them and gives the --help text).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pc {

// The machine options shared by every program (they come before the program's
// own words; "--" ends them).
struct Options {
    std::vector<std::pair<char, std::string>> drives;  // --drive=L:DIR, in order given
    std::string lpt[3];        // --lpt1..3 targets; empty = default "LPTn.OUT" in the cwd
    std::string com[2];        // --com1, --com2; empty = default "COMn.OUT"
    std::string db = "VESK.DES";  // --db=PATH
    bool noDb = false;            // --no-db
    uint8_t dbInt = 0x66;         // --db-int=HEX
    std::optional<std::string> keys;  // --keys=TEXT or the contents of --keys=@FILE
    std::string screenFile;       // --screen=FILE
    std::string screenAttrFile;   // --screen-attr=FILE: the same snapshots as attributes
    std::optional<std::string> date;  // --date=YYYY-MM-DD
    std::optional<std::string> time;  // --time=HH:MM:SS
    std::optional<int> dateOrder;     // --date-order: 0 mdy, 1 dmy, 2 ymd
    uint32_t memory = 16u << 20;      // --memory=BYTES
};

// Parses the machine options off the front of argv. On success returns the
// options and leaves the program's own words in `words`. On a bad option returns
// nullopt with a message in `error`. --help and --version set `info` to the text
// to print (the caller prints it and exits 0); it shows --db, --no-db and
// --db-int only with `databaseOptions` (a program that uses the manager).
std::optional<Options> parseOptions(int argc, char** argv, std::vector<std::string>& words,
                                    std::string& error, std::string& info,
                                    const std::string& programName,
                                    const std::string& programUsage,
                                    bool databaseOptions = false);

}  // namespace pc
