// File search of the PC stand-in's DOS (functions 4Eh, 4Fh): DOS wildcard
// matching on the 8.3 split of a name ('*' fills the rest of its part with
// '?', '?' also matches the end of a part, so "*.*" matches a name without a
// dot), the attribute rules of DOS, and the find-first layout of the caller's
// transfer area. Only host names that are DOS names as they are
// (pc/dos/names.cpp) are seen, in upper case and in name order.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

#include "pc/detail.h"
#include "pc/dos/dos.h"
#include "pc/dos/find.h"
#include "pc/dos/services.h"

namespace pc::dos {
namespace {

struct Entry {
    std::string name;   // upper-case 8.3
    uint8_t attr;
    uint16_t time, date;
    uint32_t size;
};

struct Search {
    std::vector<Entry> entries;
    size_t next = 0;
};

// Searches stay alive while their areas may still be used; the oldest go first.
constexpr size_t KEEP_SEARCHES = 64;
constexpr uint8_t AREA_MARK = 0xA5;

struct State {
    std::map<uint32_t, Search> searches;
    uint32_t nextId = 1;
};
State s;

// "." and ".." as DOS holds them: that name and a blank extension, so that
// "*.*" and "*" find them and "*.PIC" does not.
bool dotsMatch(const std::string& pattern, const std::string& dots) {
    char p[11], n[11];
    if (!detail::fcbForm(pattern, detail::NameKind::Pattern, p)) return false;
    std::memset(n, ' ', 11);
    std::memcpy(n, dots.data(), dots.size());
    for (int i = 0; i < 11; ++i)
        if (p[i] != '?' && p[i] != n[i]) return false;
    return true;
}

void putEntry(const Entry& e, FindArea& dta) {
    dta.bytes[0x15] = e.attr;
    dta.bytes[0x16] = uint8_t(e.time);
    dta.bytes[0x17] = uint8_t(e.time >> 8);
    dta.bytes[0x18] = uint8_t(e.date);
    dta.bytes[0x19] = uint8_t(e.date >> 8);
    for (int i = 0; i < 4; ++i) dta.bytes[0x1A + i] = uint8_t(e.size >> (8 * i));
    std::memset(dta.bytes + 0x1E, 0, 13);
    std::memcpy(dta.bytes + 0x1E, e.name.data(), std::min<size_t>(e.name.size(), 12));
}

void putState(uint32_t id, uint32_t next, FindArea& dta) {
    dta.bytes[0] = AREA_MARK;
    for (int i = 0; i < 4; ++i) {
        dta.bytes[1 + i] = uint8_t(id >> (8 * i));
        dta.bytes[5 + i] = uint8_t(next >> (8 * i));
    }
}

// Whether an entry of these attributes is found by a search with `mask`:
// normal files always, hidden, system and directory entries only when asked.
bool attrSelected(uint8_t attr, uint8_t mask) {
    return (attr & (ATTR_HIDDEN | ATTR_SYSTEM | ATTR_DIRECTORY) & ~mask) == 0;
}

bool entryOf(const std::string& dir, const std::string& host, const std::string& shown, Entry& e) {
    struct stat st;
    if (stat((dir + "/" + host).c_str(), &st) != 0) return false;
    e.name = shown;
    e.attr = S_ISDIR(st.st_mode) ? ATTR_DIRECTORY : ATTR_ARCHIVE;
    if (!(st.st_mode & S_IWUSR)) e.attr |= ATTR_READONLY;
    e.size = S_ISDIR(st.st_mode) ? 0 : uint32_t(std::min<uint64_t>(uint64_t(st.st_size), 0xFFFFFFFFu));
    toDosTime(int64_t(st.st_mtime), e.time, e.date);
    return true;
}

}  // namespace

bool wildcardMatch(const std::string& pattern, const std::string& name) {
    char p[11], n[11];
    if (!detail::fcbForm(pattern, detail::NameKind::Pattern, p) || !detail::fcbForm(name, detail::NameKind::Host, n))
        return false;
    for (int i = 0; i < 11; ++i)
        if (p[i] != '?' && p[i] != n[i]) return false;
    return true;
}

namespace {

// The search of a find first: OK with the first entry and the search's state
// in the area, or the DOS error (the area untouched).
uint16_t startSearch(const std::string& pattern, uint8_t attr, FindArea& dta) {
    flushFiles();
    auto r = detail::resolve(pattern, true);
    if (r.err) return r.err;
    if (r.last.empty()) return ERR_NO_MORE_FILES;
    Search search;
    bool wild = r.last.find_first_of("*?") != std::string::npos;
    if (attr == ATTR_VOLUME) return ERR_NO_MORE_FILES;  // the stand-in's drives carry no label
    std::string d = r.dir.empty() ? "/" : r.dir;
    DIR* h = opendir(d.c_str());
    if (!h) return ERR_PATH_NOT_FOUND;
    std::vector<std::string> names;
    while (dirent* e = readdir(h)) names.emplace_back(e->d_name);
    closedir(h);
    auto upper = [](std::string n) {
        for (auto& c : n) c = char(std::toupper(uint8_t(c)));
        return n;
    };
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        std::string ua = upper(a), ub = upper(b);
        return ua != ub ? ua < ub : a < b;
    });
    bool root = driveIsRoot(r.dir);
    std::vector<std::string> seen;
    for (auto& host : names) {
        std::string shown = upper(host);
        bool dots = host == "." || host == "..";
        if (dots) {
            if (root || !(r.last == host || (wild && dotsMatch(r.last, host)))) continue;
        } else if (!wildcardMatch(r.last, host)) {
            continue;
        }
        if (std::find(seen.begin(), seen.end(), shown) != seen.end()) continue;  // same name in two cases
        Entry e;
        if (!entryOf(r.dir, host, shown, e) || !attrSelected(e.attr, attr)) continue;
        seen.push_back(shown);
        search.entries.push_back(e);
    }
    if (search.entries.empty()) return wild ? ERR_NO_MORE_FILES : ERR_FILE_NOT_FOUND;
    uint32_t id = s.nextId++;
    putEntry(search.entries[0], dta);
    search.next = 1;
    s.searches[id] = std::move(search);
    while (s.searches.size() > KEEP_SEARCHES) s.searches.erase(s.searches.begin());
    putState(id, 1, dta);
    return OK;
}

}  // namespace

void endSearch(FindArea& dta) { putState(0, 0, dta); }   // search 0 is never made

// A find first that fails ends the search the area held, as in DOS: a find
// next on it gives "no more files", never the rest of the search before.
uint16_t findFirst(const std::string& pattern, uint8_t attr, FindArea& dta) {
    serviceCall();
    uint16_t err = startSearch(pattern, attr, dta);
    if (err) endSearch(dta);
    return err;
}

uint16_t findNext(FindArea& dta) {
    serviceCall();
    if (dta.bytes[0] != AREA_MARK) return ERR_NO_MORE_FILES;
    uint32_t id = 0, next = 0;
    for (int i = 0; i < 4; ++i) {
        id |= uint32_t(dta.bytes[1 + i]) << (8 * i);
        next |= uint32_t(dta.bytes[5 + i]) << (8 * i);
    }
    auto it = s.searches.find(id);
    if (it == s.searches.end() || next >= it->second.entries.size()) return ERR_NO_MORE_FILES;
    putEntry(it->second.entries[next], dta);
    putState(id, next + 1, dta);
    return OK;
}

void startFind() { s = State{}; }

}  // namespace pc::dos
