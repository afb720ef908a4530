// difwrite: writes the lines of a host text file as design interchange volumes
// VESKDIF.001, VESKDIF.002, ... on a drive of the PC stand-in, through the
// loader's own volume writer. On the diskette drives A and B each volume is a
// "diskette" (the writer asks for each one on row 22) and --capacity makes the
// diskettes small, so that multi-volume sets can be made for tests:
//
//   difwrite --drive=A:/tmp/disk --keys={ENTER}{ENTER} lines.txt A --capacity=600
//
// The lines are written as they stand (CR LF after each); the caller puts the
// version line first and "$END" last. A drive of the stand-in is one host
// directory, so all volumes end up side by side in it.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "base/FMX000.h"
#include "loader/div000.h"
#include "pc/machine.h"

namespace {

const char* const USAGE =
    "LINES DRIVE [--capacity=BYTES] [--sys=DIR]\n"
    "\n"
    "Writes each line of the host text file LINES as a line of the design\n"
    "interchange file on DRIVE (a letter, e.g. A; map it with --drive=A:DIR).\n"
    "  --capacity=BYTES  at most BYTES per volume (line length + 2 each); on A and\n"
    "                    B a full volume moves on to the next diskette, elsewhere\n"
    "                    the write stops with an error\n"
    "  --sys=DIR         the system directory (PARAMS.DAT, MSFILE.QX) for the\n"
    "                    prompts' colours and messages\n"
    "Exit status: 0 written, 1 bad arguments or a write error, 2 quit with Esc;\n"
    "after a write error or Esc no volume of the set is kept.";

struct Arguments {
    std::string lines, sys;
    char drive = 0;
    long capacity = 0;
};

bool parseArguments(const std::vector<std::string>& words, Arguments& a, std::string& error) {
    std::vector<std::string> plain;
    for (const std::string& w : words) {
        if (w.rfind("--capacity=", 0) == 0) {
            try {
                a.capacity = std::stol(w.substr(11));
            } catch (...) {
                a.capacity = -1;
            }
            if (a.capacity <= 0) { error = "--capacity wants a positive number of bytes"; return false; }
        } else if (w.rfind("--sys=", 0) == 0) {
            a.sys = w.substr(6);
        } else if (w.rfind("--", 0) == 0) {
            error = "unknown option " + w;
            return false;
        } else {
            plain.push_back(w);
        }
    }
    if (plain.size() != 2) { error = "wants LINES and DRIVE (see --help)"; return false; }
    a.lines = plain[0];
    const std::string& d = plain[1];
    if (d.empty() || d.size() > 2 || (d.size() == 2 && d[1] != ':') || !std::isalpha(uint8_t(d[0]))) {
        error = "DRIVE is a drive letter, got \"" + d + "\"";
        return false;
    }
    a.drive = char(std::toupper(uint8_t(d[0])));
    return true;
}

bool readLines(const std::string& path, std::vector<std::string>& lines, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) { error = "cannot open " + path; return false; }
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > 255) { error = "a line of more than 255 characters in " + path; return false; }
        lines.push_back(line);
    }
    if (lines.empty()) { error = path + " holds no line"; return false; }
    return true;
}

// The host directory the drive is mapped to (empty when it is not mapped).
std::string hostDirOf(char drive) {
    std::string dir;
    for (const auto& [letter, path] : pc::options().drives)
        if (letter == drive) dir = path;
    return dir;
}

// A drive of the stand-in is one directory, not a box of diskettes: before the
// writer moves on to the next "diskette" (where it deletes an old volume file
// it finds), the finished volume is put aside, and all are put back at the end.
struct ParkedVolumes {
    std::filesystem::path dir, park;
    std::vector<std::string> names;
    void put(int16_t volume) {
        char name[16];
        std::snprintf(name, sizeof name, "VESKDIF.%03d", int(volume));
        std::filesystem::create_directories(park);
        std::error_code ec;
        std::filesystem::rename(dir / name, park / name, ec);
        if (!ec) names.push_back(name);
    }
    void restore() {
        std::error_code ec;
        for (const std::string& n : names) std::filesystem::rename(park / n, dir / n, ec);
        std::filesystem::remove(park, ec);
    }
};

int writeVolumes(const Arguments& a, const std::vector<std::string>& lines) {
    if (!a.sys.empty()) base::FM_STARTUP(a.sys);
    DV_INIT();
    if (a.capacity > 0) DV_SETVOLUMELIMIT(int32_t(a.capacity));
    bool diskettes = a.drive == 'A' || a.drive == 'B';
    std::string host = hostDirOf(a.drive);
    ParkedVolumes parked{host, std::filesystem::path(host) / ".difwrite-volumes", {}};
    int16_t result = DV_BEGINWRITE(a.drive, lines[0]);
    for (size_t i = 1; result == 0 && i < lines.size(); ++i) {
        if (diskettes && !host.empty() && int32_t(lines[i].size() + 2) > DV_REMAINING())
            parked.put(DV_CURRENTVOLUME());
        result = DV_WRITELINE(lines[i]);
    }
    int16_t volumes = DV_CURRENTVOLUME();
    DV_CLOSE();
    parked.restore();
    // A set that was not written to its end is no interchange file: its
    // volumes go, so that none of them is taken for one.
    if (result != 0 && !host.empty())
        for (int16_t v = 1; v <= volumes; ++v) {
            char name[16];
            std::snprintf(name, sizeof name, "VESKDIF.%03d", int(v));
            std::error_code ec;
            std::filesystem::remove(std::filesystem::path(host) / name, ec);
        }
    if (result == -1) {
        std::cerr << "difwrite: quit at the diskette prompt\n";
        return 2;
    }
    if (result != 0) {
        std::cerr << "difwrite: write failed with status " << result
                  << (result == 8 ? " (the volume is full)" : "") << "\n";
        return 1;
    }
    std::cerr << "difwrite: " << lines.size() << " lines in " << volumes << " volume(s)\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return pc::run(argc, argv, "difwrite", USAGE, [](const std::vector<std::string>& words) {
        Arguments a;
        std::string error;
        std::vector<std::string> lines;
        if (!parseArguments(words, a, error) || !readLines(a.lines, lines, error)) {
            std::cerr << "difwrite: " << error << "\n";
            return 1;
        }
        return writeVolumes(a, lines);
    });
}
