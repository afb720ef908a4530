// Machine options of the PC stand-in: the words at the front of every
// program's command line that set up the simulated PC (drives, ports, the
// database file, key script, screen file, clock, memory), and the --help text.
#include <cctype>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pc/options.h"

#include "pc/detail.h"

namespace pc {
namespace {

// parseOptions joins this directly to the usage line and to DATABASE_HELP, so each text must end
// with its own newline.
const char* const MACHINE_HELP =
    "Machine options (before the program's own words; \"--\" ends them):\n"
    "  --drive=L:DIR         map drive L to host directory DIR (repeatable);\n"
    "                        default C: is \"/\" with the working directory current\n"
    "  --lpt1=TARGET .. --lpt3, --com1, --com2\n"
    "                        printer / serial port target: a file (appended to),\n"
    "                        |COMMAND (a pipe), or fault:KIND[,at=N][,times=K][:PATH]\n"
    "                        with KIND offline, paperout or status=HH (a status byte);\n"
    "                        default LPTn.OUT / COMn.OUT in the working directory\n"
    "  --keys=TEXT, --keys=@FILE\n"
    "                        key script ({ENTER} {ESC} {F1}..{F12} ..., {{ for '{');\n"
    "                        its keys go to the waits for a key; {AHEAD} before a\n"
    "                        key types it ahead, for the program's next keyboard\n"
    "                        poll; runs headless; exit status 124 when a wait\n"
    "                        finds the script used up\n"
    "  --screen=FILE         append a screen snapshot at each key wait and at exit\n"
    "  --screen-attr=FILE    the same snapshots as attributes (two hex digits a cell)\n"
    "  --date=YYYY-MM-DD, --time=HH:MM:SS\n"
    "                        fix the clock\n"
    "  --date-order=mdy|dmy|ymd\n"
    "                        the country's date order (default from the locale)\n"
    "  --memory=BYTES        free memory reported to the program (K or M suffix;\n"
    "                        default 16M)\n"
    "  --help, --version\n";

// Only for the programs that make the database manager resident.
const char* const DATABASE_HELP =
    "Database manager options:\n"
    "  --db=PATH             the design database file (default VESK.DES)\n"
    "  --no-db               no resident database manager\n"
    "  --db-int=HEX          the manager's interrupt (default 66)\n";

// Guards the std::stoi and std::stoull calls below, which would throw on a word without digits and
// accept signs, leading blanks or trailing letters.
bool allDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(uint8_t(c))) return false;
    return true;
}

// Takes exactly ten characters with both dashes in place, so 2024-1-5 is refused and the substr
// calls stay inside the string.
bool validDate(const std::string& v) {
    if (v.size() != 10 || v[4] != '-' || v[7] != '-') return false;
    if (!allDigits(v.substr(0, 4)) || !allDigits(v.substr(5, 2)) || !allDigits(v.substr(8, 2)))
        return false;
    int y = std::stoi(v.substr(0, 4)), m = std::stoi(v.substr(5, 2)), d = std::stoi(v.substr(8, 2));
    // February has 29 here so that the table lets every leap day through; the last line then
    // refuses it in other years. 2023-02-29 passes the table and fails there, while 2024-02-29 is
    // accepted.
    static const int days[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1980 || y > 2099 || m < 1 || m > 12 || d < 1 || d > days[m - 1]) return false;
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return !(m == 2 && d == 29 && !leap);
}

// Fixed width, like validDate: 9:30:00 is refused. The day ends at 23:59:59, so neither 24:00:00
// nor a leap second is accepted.
bool validTime(const std::string& v) {
    if (v.size() != 8 || v[2] != ':' || v[5] != ':') return false;
    if (!allDigits(v.substr(0, 2)) || !allDigits(v.substr(3, 2)) || !allDigits(v.substr(6, 2)))
        return false;
    return std::stoi(v.substr(0, 2)) < 24 && std::stoi(v.substr(3, 2)) < 60 &&
           std::stoi(v.substr(6, 2)) < 60;
}

// `out` is written only on success, so a bad value leaves the earlier setting. The suffix
// multiplies by 1024 or 1048576: 64K gives 65536.
bool parseMemory(std::string v, uint32_t& out) {
    uint64_t scale = 1;
    if (!v.empty() && (v.back() == 'K' || v.back() == 'k')) { scale = 1024; v.pop_back(); }
    else if (!v.empty() && (v.back() == 'M' || v.back() == 'm')) { scale = 1 << 20; v.pop_back(); }
    // A suffix alone leaves an empty string, which allDigits refuses. At most ten digits keep the
    // product with the largest scale well within 64 bits.
    if (!allDigits(v) || v.size() > 10) return false;
    uint64_t n = std::stoull(v) * scale;
    // The budget is a 32-bit number: 4095M still fits, 4096M is exactly one too many.
    if (n > 0xFFFFFFFFull) return false;
    out = uint32_t(n);
    return true;
}

// The longest key file read: a script, not an endless device.
constexpr size_t KEY_FILE_LIMIT = 1 << 20;

// Reads a key file whole; false with a message when it is no file that can
// be read (a directory, a missing or unreadable one, one beyond the limit).
bool readKeyFile(const std::string& path, std::string& text, std::string& error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    // If open fails, fstat is not called, so errno still belongs to the call that failed. The
    // message is built before close, which could change errno.
    if (fd < 0 || fstat(fd, &st) != 0) {
        error = "cannot read key file " + path + ": " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return false;
    }
    // Opening a directory for reading succeeds on POSIX systems, so it has to be recognised here
    // rather than by the open.
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        error = "key file " + path + " is a directory";
        return false;
    }
    text.clear();
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal that interrupts the read is no error; the same read is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = "cannot read key file " + path + ": " + std::strerror(errno);
        if (n <= 0) break;
        text.append(buf, size_t(n));
        // Checked after each piece, so an endless device stops at most one buffer beyond the
        // limit. A file of exactly 1 MiB is still accepted.
        if (text.size() > KEY_FILE_LIMIT) {
            error = "key file " + path + " is longer than 1 MiB";
            break;
        }
    }
    ::close(fd);
    // The loop ends alike at end of file and on failure, and only `error` tells them apart. It
    // must therefore be empty on entry, which parseOptions sees to by clearing it before the first
    // option.
    return error.empty();
}

// One option word "--name=value" or "--name"; false with a message when bad.
bool parseOne(const std::string& word, Options& o, std::string& error) {
    // The first '=' divides the word, so later ones belong to the value: --lpt1=a=b is option lpt1
    // with the value a=b. The caller has checked the leading "--", so `eq` is at least 2 when
    // found.
    size_t eq = word.find('=');
    std::string name = word.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    bool hasValue = eq != std::string::npos;
    std::string v = hasValue ? word.substr(eq + 1) : "";
    // Asks only for the '='. An empty value as in --db= passes, and options that cannot use one
    // check for it themselves.
    auto needValue = [&]() {
        if (!hasValue) error = "option --" + name + " needs a value";
        return hasValue;
    };
    if (name == "drive") {
        if (!needValue()) return false;
        // At least one character must follow the colon, so C: alone is refused. c:/tmp is kept as
        // drive 'C' with /tmp; whether that directory exists is not checked here.
        if (v.size() < 3 || !std::isalpha(uint8_t(v[0])) || v[1] != ':') {
            error = "--drive wants L:DIR, got \"" + v + "\"";
            return false;
        }
        o.drives.emplace_back(char(std::toupper(uint8_t(v[0]))), v.substr(2));
        return true;
    }
    for (int i = 0; i < 3; ++i)
        if (name == "lpt" + std::to_string(i + 1)) {
            // needValue comes first, so a missing '=' is reported as such and validTarget sees
            // only a value that was given.
            if (!needValue() || !detail::validTarget(v, error)) return false;
            o.lpt[i] = v;
            return true;
        }
    for (int i = 0; i < 2; ++i)
        if (name == "com" + std::to_string(i + 1)) {
            if (!needValue() || !detail::validTarget(v, error)) return false;
            o.com[i] = v;
            return true;
        }
    if (name == "db") {
        if (!needValue()) return false;
        if (v.empty()) { error = "--db needs a path"; return false; }
        o.db = v;
        return true;
    }
    // With a value, as in --no-db=1, this does not match and the word ends as an unknown option.
    if (name == "no-db" && !hasValue) { o.noDb = true; return true; }
    if (name == "db-int") {
        if (!needValue()) return false;
        // One or two hex digits keep the number within a byte and std::stoi from throwing: 5A
        // gives 90. A 0x prefix is refused because x is no hex digit.
        bool hex = !v.empty() && v.size() <= 2;
        for (char c : v) hex = hex && std::isxdigit(uint8_t(c));
        if (!hex) { error = "--db-int wants a hexadecimal interrupt number 00..FF"; return false; }
        o.dbInt = uint8_t(std::stoi(v, nullptr, 16));
        return true;
    }
    if (name == "keys") {
        if (!needValue()) return false;
        std::string text = v;
        // The text after '@' is a path, and the file's contents take the place of the value. On
        // failure readKeyFile has already set `error`.
        if (!v.empty() && v[0] == '@' && !readKeyFile(v.substr(1), text, error)) return false;
        std::vector<detail::ScriptKey> keys;
        std::string why;
        // Parsed here only to refuse a bad script before the machine is built; the parsed keys are
        // dropped and the options keep the text.
        if (!detail::parseKeyScript(text, keys, why)) { error = "key script: " + why; return false; }
        o.keys = text;
        return true;
    }
    if (name == "screen" || name == "screen-attr") {
        if (!needValue()) return false;
        if (v.empty()) { error = "--" + name + " needs a file name"; return false; }
        (name == "screen" ? o.screenFile : o.screenAttrFile) = v;
        return true;
    }
    if (name == "date") {
        if (!needValue()) return false;
        if (!validDate(v)) { error = "--date wants YYYY-MM-DD (1980..2099), got \"" + v + "\""; return false; }
        o.date = v;
        return true;
    }
    if (name == "time") {
        if (!needValue()) return false;
        if (!validTime(v)) { error = "--time wants HH:MM:SS, got \"" + v + "\""; return false; }
        o.time = v;
        return true;
    }
    if (name == "date-order") {
        if (!needValue()) return false;
        if (v == "mdy") o.dateOrder = 0;
        else if (v == "dmy") o.dateOrder = 1;
        else if (v == "ymd") o.dateOrder = 2;
        else { error = "--date-order wants mdy, dmy or ymd"; return false; }
        return true;
    }
    if (name == "memory") {
        if (!needValue()) return false;
        if (!parseMemory(v, o.memory)) { error = "--memory wants a number of bytes (K or M suffix allowed)"; return false; }
        return true;
    }
    error = "unknown option " + word;
    return false;
}

}  // namespace

// Returns options when the machine can be built. Otherwise it returns nothing, with either `info`
// set (--help, --version; run() prints it and returns 0 if it was written) or `error` set (run()
// returns 2). Words are taken from left to right and the first bad one ends the parse, so a bad
// option before --help wins and one after it is not seen. A repeated option overrides the earlier
// one, except that drives add up.
std::optional<Options> parseOptions(int argc, char** argv, std::vector<std::string>& words,
                                    std::string& error, std::string& info,
                                    const std::string& programName,
                                    const std::string& programUsage, bool databaseOptions) {
    Options o;
    words.clear();
    error.clear();
    info.clear();
    int i = 1;
    for (; i < argc; ++i) {
        std::string w = argv[i];
        // Tested before parseOne, which would call it an unknown option. The "--" itself is
        // skipped, so after `-- --date` the program receives --date as its own word.
        if (w == "--") { ++i; break; }
        // The first word without two leading dashes ends the machine options and stays with the
        // program; this includes words with a single dash such as -x.
        if (w.rfind("--", 0) != 0) break;
        if (w == "--help") {
            info = "Usage: " + programName + " [machine options] [--] " + programUsage + "\n\n" +
                   MACHINE_HELP + (databaseOptions ? DATABASE_HELP : "");
            return std::nullopt;
        }
        if (w == "--version") {
            info = programName + " (design workbench) 1.0\n";
            return std::nullopt;
        }
        if (!parseOne(w, o, error)) return std::nullopt;
    }
    // Everything left goes to the program unchanged, even words that look like machine options.
    for (; i < argc; ++i) words.emplace_back(argv[i]);
    return o;
}

}  // namespace pc
