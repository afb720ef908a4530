// Test harness of the picture program's end-to-end tests (see w5_support.h).
#include "w5_support.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

const std::string kEnterSign = " \u25c4\u2518 ";

std::string W5Result::waitRow(size_t n, int row) const {
    if (n >= shots.size() || shots[n].header.find("waiting") == std::string::npos)
        return "<no such wait>";
    return shots[n].rows[size_t(row)];
}

std::string crlf(std::initializer_list<std::string> lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

std::string stripSlots(const std::string& hardware, const std::string& slots) {
    std::string out;
    size_t at = 0;
    while (at < hardware.size()) {
        size_t end = hardware.find('\n', at);
        end = end == std::string::npos ? hardware.size() : end + 1;
        std::string line = hardware.substr(at, end - at);
        bool drop = line.size() > 2 && line[0] == 'E' && line[2] == ',' &&
                    slots.find(line[1]) != std::string::npos;
        if (!drop) out += line;
        at = end;
    }
    return out;
}

void W5Test::SetUp() {
    std::string tmpl = (fs::temp_directory_path() / "w5test-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    fs::copy(fs::path(WB_BUILD_DIR) / "sys", dir / "sys", fs::copy_options::recursive);
}

void W5Test::TearDown() {
    std::error_code ec;
    fs::remove_all(dir, ec);
}

std::string W5Test::write(const std::string& name, const std::string& text) const {
    std::ofstream out(dir / name, std::ios::binary);
    out << text;
    return (dir / name).string();
}

std::string W5Test::read(const std::string& name) const {
    std::ifstream in(dir / name, std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool W5Test::exists(const std::string& name) const { return fs::exists(dir / name); }

void W5Test::params(std::initializer_list<std::string> lines) const {
    write("sys/PARAMS.DAT", crlf(lines));
}

namespace {

std::vector<Snapshot> parseSnapshots(const std::string& text) {
    std::vector<Snapshot> shots;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("--- screen", 0) == 0) shots.push_back({line, {}});
        else if (!shots.empty()) shots.back().rows.push_back(line);
    }
    for (auto& s : shots) s.rows.resize(25);
    return shots;
}

}  // namespace

std::vector<Snapshot> W5Test::snapshots(const std::string& name) const {
    return parseSnapshots(read(name));
}

W5Result W5Test::run(const std::string& keys, const std::vector<std::string>& args,
                     const std::vector<std::string>& options) const {
    std::vector<std::string> words = {std::string(WB_BIN_DIR) + "/w5", "--keys=" + keys,
                                      "--screen=screen.txt"};
    bool ownLpt1 = false;
    for (const auto& o : options) ownLpt1 = ownLpt1 || o.rfind("--lpt1=", 0) == 0;
    if (!ownLpt1) words.push_back("--lpt1=lpt1.out");
    words.insert(words.end(), options.begin(), options.end());
    words.insert(words.end(), args.begin(), args.end());
    fs::remove(dir / "screen.txt");

    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(125);
        int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int in = open("/dev/null", O_RDONLY);
        dup2(out, 1);
        dup2(err, 2);
        dup2(in, 0);
        alarm(60);   // a run that hangs is killed
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(126);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    W5Result r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.shots = parseSnapshots(read("screen.txt"));
    r.out = read("stdout.txt");
    r.err = read("stderr.txt");
    fs::remove(dir / "stdout.txt");
    fs::remove(dir / "stderr.txt");
    return r;
}
