// End-to-end test helpers for the loader R83 (see r83_support.h).
#include "r83_support.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace r83test {

const char* const PRINTER = "NOPTR";

namespace {

std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void spill(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

}  // namespace

Result runCommand(const std::string& command) {
    Result r;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run " + command);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) r.output.append(buf, n);
    int st = pclose(pipe);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

WorkDir::WorkDir() {
    char pattern[] = "/tmp/r83test.XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp");
    dir_ = pattern;
    fs::copy(fs::path(WB_BUILD_DIR) / "sys", dir_ / "SYS", fs::copy_options::recursive);
}

WorkDir::~WorkDir() {
    std::error_code ec;
    if (!std::getenv("WB_KEEP_WORKDIR")) fs::remove_all(dir_, ec);
}

void WorkDir::copySource(const std::string& sourcePath, const std::string& as) const {
    fs::create_directories((dir_ / as).parent_path());
    fs::copy_file(fs::path(WB_SOURCE_DIR) / sourcePath, dir_ / as, fs::copy_options::overwrite_existing);
}

void WorkDir::write(const std::string& name, const std::string& bytes) const { spill(dir_ / name, bytes); }
std::string WorkDir::read(const std::string& name) const { return slurp(dir_ / name); }
bool WorkDir::exists(const std::string& name) const { return fs::exists(dir_ / name); }

Result WorkDir::r83(const std::string& keys, const std::vector<std::string>& options,
                    const std::vector<std::string>& words) const {
    std::string cmd = "cd " + quote(dir_.string()) + " && " + quote(std::string(WB_BIN_DIR) + "/r83") +
                      " --keys=" + quote(keys) +
                      " --date=1987-03-10 --date-order=dmy --db=VESK.DES --lpt1=REPORT.TXT";
    for (const std::string& o : options) cmd += " " + quote(o);
    cmd += " --";
    for (const std::string& w : words) cmd += " " + quote(w);
    cmd += " </dev/null";
    return runCommand(cmd);
}

Result WorkDir::load(const std::string& sourcePath, const std::string& keys) const {
    copySource(sourcePath, "VESKDIF.001");
    Result r = r83(keys);
    EXPECT_EQ(r.status, 0) << r.output;
    return r;
}

std::string WorkDir::dump() const {
    Result r = runCommand(quote(std::string(WB_BIN_DIR) + "/designdb") + " dump " +
                          quote((dir_ / "VESK.DES").string()));
    EXPECT_EQ(r.status, 0) << r.output;
    return r.output;
}

std::string loadSteps(const WorkDir& w, const std::vector<Step>& steps, std::string& report) {
    for (const Step& s : steps) {
        fs::remove(w / "REPORT.TXT");
        w.load(s.file, s.keys);
    }
    report = w.exists("REPORT.TXT") ? w.read("REPORT.TXT") : "";
    Result check = runCommand(quote(std::string(WB_BIN_DIR) + "/designdb") + " check " +
                              quote((w / "VESK.DES").string()));
    EXPECT_EQ(check.status, 0) << check.output;
    return w.dump();
}

void expectLoads(const LoadCase& c) {
    WorkDir w;
    std::string report;
    const std::string dump = loadSteps(w, c.steps, report);
    const std::string name = c.name;
    EXPECT_EQ(dump, expected(name + ".dump", dump));
    EXPECT_EQ(report, expected(name + ".report", report));
}

std::string loadCaseName(const ::testing::TestParamInfo<LoadCase>& info) { return info.param.name; }

std::string expected(const std::string& name, const std::string& actual) {
    fs::path p = fs::path(WB_SOURCE_DIR) / "tests/r83/expected" / name;
    if (std::getenv("WB_UPDATE_EXPECTED")) {
        spill(p, actual);
        return actual;
    }
    return slurp(p);
}

}  // namespace r83test
