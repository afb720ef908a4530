// Drives of the PC stand-in's DOS: the map of drive letters to host
// directories with each drive's current directory, and the one place where a
// DOS name ("C:\SYS\PARAMS.DAT", "SYS\PARAMS.DAT", "A:VESKDIF.001") or a host
// path ("/home/u/sys", "./sys") becomes a host path. Each part is read as DOS
// reads it (pc/dos/names.cpp) and matched against the host names that are DOS
// names, without regard to case (an exact match first); a name that does not
// exist yet keeps the case it was given in. Also the directory services (39h,
// 3Ah, 3Bh, 47h, 19h, 0Eh) and the free space (36h).
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "pc/detail.h"
#include "pc/dos/dos.h"
#include "pc/dos/services.h"

namespace pc::dos {
namespace {

struct Drive {
    bool mapped = false;
    std::string root;               // host directory, no trailing '/' (empty for "/")
    std::vector<std::string> cwd;   // current directory below the root, host names
};

struct State {
    Drive drives[26];
    int current = 2;                // C:
    // Host entries that a word of the program's command line names in full
    // though they are no DOS names (CUSTOMERS.INT, a long host directory):
    // the user named them, so they stay reachable by that full name.
    std::vector<std::string> named;
};
State s;

bool isDir(const std::string& path) {
    struct stat st;
    return stat(path.empty() ? "/" : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 || stat(path.c_str(), &st) == 0;
}

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(uint8_t(a[i])) != std::toupper(uint8_t(b[i]))) return false;
    return true;
}

// The host name in `dir` that `name` stands for: itself when it exists, else the
// first entry (in name order) equal to it without regard to case; empty when
// there is none.
std::string matchIn(const std::string& dir, const std::string& name) {
    std::string d = dir.empty() ? "/" : dir;
    if (exists(dir + "/" + name)) return name;
    DIR* h = opendir(d.c_str());
    if (!h) return "";
    std::vector<std::string> hits;
    while (dirent* e = readdir(h))
        if (sameIgnoringCase(e->d_name, name)) hits.emplace_back(e->d_name);
    closedir(h);
    if (hits.empty()) return "";
    return *std::min_element(hits.begin(), hits.end());
}

// The host name in `dir` that DOS reads as `fcb` (the FCB form of `cut`, a
// part as DOS cut it): `cut` itself when the host has it so, else the first
// entry in name order whose own name is that DOS name; empty when there is
// none. Host names that are no DOS names are never found.
std::string matchDos(const std::string& dir, const std::string& cut, const char fcb[11]) {
    if (exists(dir + "/" + cut)) return cut;
    DIR* h = opendir(dir.empty() ? "/" : dir.c_str());
    if (!h) return "";
    std::vector<std::string> hits;
    char own[11];
    while (dirent* e = readdir(h))
        if (detail::fcbForm(e->d_name, detail::NameKind::Host, own) && std::memcmp(own, fcb, 11) == 0)
            hits.emplace_back(e->d_name);
    closedir(h);
    if (hits.empty()) return "";
    return *std::min_element(hits.begin(), hits.end());
}

// The host directory in `dir` that a directory part of a name stands for:
// the one DOS finds by it, else the host's directory of that very name (a
// long host directory in a host path); empty when there is none.
std::string dirPart(const std::string& dir, const std::string& part) {
    char fcb[11];
    std::string m;
    if (detail::fcbForm(part, detail::NameKind::Given, fcb)) m = matchDos(dir, detail::cutPart(part), fcb);
    if (m.empty() || !isDir(dir + "/" + m)) m = matchIn(dir, part);
    return !m.empty() && isDir(dir + "/" + m) ? m : "";
}

std::vector<std::string> split(const std::string& path) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}

std::string join(const std::string& root, const std::vector<std::string>& parts) {
    std::string p = root;
    for (auto& x : parts) p += "/" + x;
    return p;
}

std::string normalRoot(const std::string& dir) {
    std::string abs = dir;
    if (abs.empty() || abs[0] != '/') abs = detail::workingDirectory() + "/" + dir;
    // Collapse "." and ".." textually so the root is a clean prefix.
    std::vector<std::string> parts;
    for (auto& p : split(abs)) {
        if (p == ".") continue;
        if (p == "..") { if (!parts.empty()) parts.pop_back(); continue; }
        parts.push_back(p);
    }
    return join("", parts);
}

// The drive whose root holds the host path, and the parts below that root;
// -1 when no drive holds it.
int driveOfHost(const std::string& host, std::vector<std::string>& below) {
    int best = -1;
    size_t bestLen = 0;
    for (int d = 0; d < 26; ++d) {
        const Drive& dr = s.drives[d];
        if (!dr.mapped) continue;
        const std::string& r = dr.root;
        bool inside = r.empty() || host == r || (host.size() > r.size() && host.compare(0, r.size(), r) == 0 && host[r.size()] == '/');
        if (!inside) continue;
        if (best < 0 || r.size() > bestLen || (r.size() == bestLen && d == s.current)) {
            best = d;
            bestLen = r.size();
        }
    }
    if (best >= 0) below = split(host.substr(bestLen));
    return best;
}

}  // namespace

// ---- Start and name resolution.

void startDrives(const Options& o) {
    s = State{};
    s.drives[2].mapped = true;
    s.drives[2].root = "";
    for (auto& [letter, dir] : o.drives) {
        Drive& d = s.drives[letter - 'A'];
        d = Drive{};
        d.mapped = true;
        d.root = normalRoot(dir);
    }
    // C:'s current directory is the process's working directory when C: holds it.
    if (std::string here = detail::workingDirectory(); !here.empty()) {
        std::string cwd = normalRoot(here);
        const std::string& r = s.drives[2].root;
        if (r.empty() || cwd == r || cwd.compare(0, r.size() + 1, r + "/") == 0)
            s.drives[2].cwd = split(cwd.substr(r.size()));
    }
}

}  // namespace pc::dos

namespace pc::detail {

std::string workingDirectory() {
    std::error_code ec;
    std::string here = std::filesystem::current_path(ec).string();
    return ec ? "" : here;
}

int deviceOf(const std::string& name) {
    std::string n = name;
    if (!n.empty() && n.back() == ':') n.pop_back();
    size_t cut = n.find_last_of("\\/:");
    if (cut != std::string::npos) n = n.substr(cut + 1);
    size_t dot = n.find('.');
    if (dot != std::string::npos) n = n.substr(0, dot);
    while (!n.empty() && n.back() == ' ') n.pop_back();
    for (auto& c : n) c = char(std::toupper(uint8_t(c)));
    if (n == "CON") return DEV_CON;
    if (n == "NUL") return DEV_NUL;
    if (n == "PRN" || n == "LPT1") return DEV_LPT1;
    if (n == "LPT2") return DEV_LPT2;
    if (n == "LPT3") return DEV_LPT3;
    if (n == "AUX" || n == "COM1") return DEV_COM1;
    if (n == "COM2") return DEV_COM2;
    return -1;
}

namespace {

// The host entry in `dir` that the command line named in full as `given`;
// empty when there is none.
std::string namedIn(const std::string& dir, const std::string& given) {
    using namespace dos;
    if (s.named.empty()) return "";
    std::string m = matchIn(dir, given);
    if (m.empty()) return "";
    return std::find(s.named.begin(), s.named.end(), dir + "/" + m) != s.named.end() ? m : "";
}

}  // namespace

void nameHostWords(const std::vector<std::string>& words) {
    using namespace dos;
    for (std::string w : words) {
        while (w.size() > 1 && (w.back() == '/' || w.back() == '\\')) w.pop_back();
        if (w.empty() || resolve(w).exists) continue;   // DOS finds it by its name already
        size_t cut = w.find_last_of("\\/:");
        std::string last = cut == std::string::npos ? w : w.substr(cut + 1);
        if (last.empty() || last == "." || last == "..") continue;
        Resolved d = resolve(cut == std::string::npos ? "." : w.substr(0, cut + 1) + ".");
        std::string m = d.err ? "" : matchIn(d.host, last);
        if (!m.empty()) s.named.push_back((d.host == "/" ? "" : d.host) + "/" + m);
    }
}

Resolved resolve(const std::string& name, bool pattern) {
    using namespace dos;
    Resolved r;
    if (name.empty()) { r.err = ERR_PATH_NOT_FOUND; return r; }
    std::string rest = name;
    std::vector<std::string> parts;
    std::string root;
    bool withDrive = rest.size() >= 2 && rest[1] == ':' && std::isalpha(uint8_t(rest[0]));
    if (withDrive) {
        r.drive = std::toupper(uint8_t(rest[0])) - 'A';
        rest = rest.substr(2);
    } else {
        r.drive = s.current;
    }
    if (!rest.empty() && rest[0] == '/' && !withDrive) {
        // A host path: from the host root, whichever drive (if any) holds it.
        root = "";
    } else {
        const Drive& d = s.drives[r.drive];
        if (!d.mapped) { r.err = ERR_INVALID_DRIVE; return r; }
        if (!isDir(d.root)) { r.err = ERR_NOT_READY; return r; }
        root = d.root;
        if (rest.empty() || (rest[0] != '\\' && rest[0] != '/')) parts = d.cwd;
    }
    std::vector<std::string> given = split(rest);
    if (given.empty()) {
        // The directory itself ("C:", "\").
        r.dir = join(root, parts);
        r.host = r.dir.empty() ? "/" : r.dir;
        r.exists = true;
        return r;
    }
    for (size_t i = 0; i + 1 < given.size(); ++i) {
        const std::string& g = given[i];
        if (g == ".") continue;
        if (g == "..") {
            if (parts.empty()) { r.err = ERR_PATH_NOT_FOUND; return r; }
            parts.pop_back();
            continue;
        }
        std::string m = dirPart(join(root, parts), g);
        if (m.empty()) { r.err = ERR_PATH_NOT_FOUND; return r; }
        parts.push_back(m);
    }
    r.last = given.back();
    if (r.last == "." || r.last == "..") {
        if (r.last == "..") {
            if (parts.empty()) { r.err = ERR_PATH_NOT_FOUND; return r; }
            parts.pop_back();
        }
        r.dir = join(root, parts);
        r.host = r.dir.empty() ? "/" : r.dir;
        r.exists = true;
        return r;
    }
    r.dir = join(root, parts);
    char fcb[11];
    if (pattern && r.last.find_first_of("*?") != std::string::npos) {
        if (!fcbForm(r.last, NameKind::Pattern, fcb)) r.err = ERR_PATH_NOT_FOUND;
        r.host = r.dir + "/" + r.last;
        return r;
    }
    std::string asGiven = r.last, m;
    if (fcbForm(asGiven, NameKind::Given, fcb)) {
        r.last = cutPart(asGiven);
        m = matchDos(r.dir, r.last, fcb);
    } else {
        r.err = ERR_PATH_NOT_FOUND;
    }
    if (m.empty() && !(m = namedIn(r.dir, asGiven)).empty()) {
        r.err = OK;
        r.last = asGiven;
    }
    r.exists = !m.empty();
    r.host = r.dir + "/" + (m.empty() ? r.last : m);
    return r;
}

}  // namespace pc::detail

namespace pc::dos {

uint16_t mkdir(const std::string& name) {
    serviceCall();
    auto r = detail::resolve(name);
    if (r.err) return r.err;
    if (r.exists) return ERR_ACCESS_DENIED;
    if (::mkdir(r.host.c_str(), 0777) != 0) return errnoToDos();
    return OK;
}

uint16_t rmdir(const std::string& name) {
    serviceCall();
    auto r = detail::resolve(name);
    if (r.err) return r.err;
    if (!r.exists || !isDir(r.host)) return ERR_PATH_NOT_FOUND;
    std::vector<std::string> below;
    int d = driveOfHost(r.host, below);
    if (d >= 0 && (below.empty() || below == s.drives[d].cwd)) return ERR_CURRENT_DIR;
    if (::rmdir(r.host.c_str()) != 0) return ERR_ACCESS_DENIED;
    return OK;
}

uint16_t chdir(const std::string& name) {
    serviceCall();
    auto r = detail::resolve(name);
    if (r.err) return r.err;
    if (!r.exists || !isDir(r.host)) return ERR_PATH_NOT_FOUND;
    std::vector<std::string> below;
    int d = driveOfHost(r.host == "/" ? "" : r.host, below);
    if (d < 0) return ERR_PATH_NOT_FOUND;
    s.drives[d].cwd = below;
    return OK;
}

DirResult curdir(uint8_t drive) {
    serviceCall();
    int d = drive == 0 ? s.current : drive - 1;
    if (d < 0 || d >= 26 || !s.drives[d].mapped) return DirResult{ERR_INVALID_DRIVE, ""};
    std::string dir;
    for (auto& p : s.drives[d].cwd) dir += (dir.empty() ? "" : "\\") + p;
    if (dir.size() > 63) dir.resize(63);
    return DirResult{OK, dir};
}

uint8_t currentDrive() {
    serviceCall();
    return uint8_t(s.current);
}

uint8_t setDrive(uint8_t drive) {
    serviceCall();
    if (drive < 26 && s.drives[drive].mapped) s.current = drive;
    return 26;
}

DiskFree diskFree(uint8_t drive) {
    serviceCall();
    flushFiles();
    int d = drive == 0 ? s.current : drive - 1;
    DiskFree f{};
    if (d < 0 || d >= 26 || !s.drives[d].mapped) { f.err = ERR_INVALID_DRIVE; return f; }
    struct statvfs v;
    if (!isDir(s.drives[d].root) || statvfs(s.drives[d].root.empty() ? "/" : s.drives[d].root.c_str(), &v) != 0) {
        f.err = ERR_NOT_READY;
        return f;
    }
    uint64_t total = uint64_t(v.f_blocks) * v.f_frsize, avail = uint64_t(v.f_bavail) * v.f_frsize;
    // The smallest cluster (512-byte sectors, up to 32 KiB) that keeps the
    // cluster count within 16 bits; a bigger disk shows its first 2 GiB.
    uint16_t spc = 1;
    while (spc < 64 && total / (uint64_t(spc) * 512) > 0xFFFF) spc = uint16_t(spc * 2);
    uint64_t cl = uint64_t(spc) * 512;
    f.bytesPerSector = 512;
    f.sectorsPerCluster = spc;
    f.totalClusters = uint16_t(std::min<uint64_t>(total / cl, 0xFFFF));
    f.freeClusters = uint16_t(std::min<uint64_t>(avail / cl, f.totalClusters));
    f.err = OK;
    return f;
}

// The host path of a drive's root, for the file search ("" for "/").
bool driveIsRoot(const std::string& hostDir) {
    std::vector<std::string> below;
    return driveOfHost(hostDir, below) >= 0 && below.empty();
}

}  // namespace pc::dos
