// Fuzz targets' support (see fuzz_support.h).
#include "fuzz_support.h"

#include <filesystem>
#include <memory>

#include "dbms/resident.h"
#include "loader/r83main.h"
#include "pc/exit.h"
#include "pc/testmachine.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace fuzz {

const std::string& workDir() {
    static testsupport::TempDir dir;
    return dir.path();
}

std::string fresh(const std::string& name) {
    std::string path = workDir() + "/" + name;
    std::error_code ec;
    fs::remove_all(path, ec);
    return path;
}

std::vector<std::string> parts(const uint8_t* data, size_t size, size_t most) {
    std::vector<std::string> out(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0x1E && out.size() < most) out.emplace_back();
        else out.back() += char(data[i]);
    }
    return out;
}

void onMachine(const std::vector<std::string>& options, const std::function<void()>& body) {
    // Every port the input may name writes into the work directory.
    std::vector<std::string> all;
    for (const char* port : {"lpt1", "lpt2", "lpt3", "com1", "com2"})
        all.push_back(std::string("--") + port + "=" + fresh(std::string(port) + ".out"));
    all.insert(all.end(), options.begin(), options.end());
    std::unique_ptr<pc::TestMachine> machine;
    try {
        machine = std::make_unique<pc::TestMachine>(all);
        body();
    } catch (const pc::ProgramExit&) {
    }
    machine.reset();
}

bool copyFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    return !ec;
}

const std::string& sysDir() {
    static const std::string dir = [] {
        std::string d = workDir() + "/SYS";
        fs::copy(fs::path(WB_BUILD_DIR) / "sys", d, fs::copy_options::recursive);
        return d;
    }();
    return dir;
}

void runLoader() {
    sysDir();
    fresh("REPORT.TXT");
    fresh("DIFPRM.XMT");
    const std::string& w = workDir();
    onMachine({"--drive=C:" + w, "--db=" + w + "/VESK.DES", "--lpt1=" + w + "/REPORT.TXT",
               "--date=1987-03-10", "--date-order=dmy", "--keys={F9}{F9}"},
              [] {
                  dbms::goResident();
                  DL_MAIN(" SYS NOPTR");
              });
}

const std::string& loadedDatabase() {
    static const std::string path = [] {
        fresh("VESK.DES");
        copyFile(std::string(WB_SOURCE_DIR) + "/sample/dif/base/VESKDIF.001", fresh("VESKDIF.001"));
        runLoader();
        std::string kept = workDir() + "/LOADED.DES";
        copyFile(workDir() + "/VESK.DES", kept);
        return kept;
    }();
    return path;
}

}  // namespace fuzz
