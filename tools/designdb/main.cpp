// designdb: the design database tool. Creates a database from a DDL (the
// compiled-in schema by default), dumps its records and sets in a stable text
// form, checks its consistency, and prints the DDL it was created with.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "dbms/Inspect.h"
#include "dbms/Schema.h"
#include "dbms/Storage.h"
#include "tools/stdoutcheck.h"

namespace {

const char* USAGE =
    "usage: designdb create [--ddl FILE] PATH   create a design database (schema: FILE or the built-in one)\n"
    "       designdb dump PATH                  print every record and every set occurrence\n"
    "       designdb check PATH                 check the file and the set memberships; exit 1 on a fault\n"
    "       designdb ddl PATH                   print the schema the database was created with\n"
    "       designdb --help\n";

// Returns 2 for a wrong command line, which keeps it apart from the 1 that stands for a failed
// operation or a database with faults.
int usageError(const std::string& why) {
    std::cerr << "designdb: " << why << "\n" << USAGE;
    return 2;
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Returns null after it has printed the reason, so the caller only has to set the exit status. The
// test for the file comes first to give a missing path its own message.
std::unique_ptr<dbms::Storage> openExisting(const std::string& path) {
    if (!exists(path)) {
        std::cerr << "designdb: " << path << ": no such file\n";
        return nullptr;
    }
    std::string error;
    auto s = dbms::Storage::open(path, "", error, dbms::Storage::Use::Inspect);
    if (!s) std::cerr << "designdb: " << error << "\n";
    return s;
}

int create(const std::vector<std::string>& args) {
    std::string ddlFile, path;
    for (size_t i = 0; i < args.size(); ++i) {
        // A `--ddl` without a word after it fails this test, and the next one refuses it for its
        // leading dashes, so it is reported as unexpected. A second PATH ends up there too.
        if (args[i] == "--ddl" && i + 1 < args.size()) ddlFile = args[++i];
        else if (path.empty() && args[i].rfind("--", 0) != 0) path = args[i];
        else return usageError("create: unexpected " + args[i]);
    }
    if (path.empty()) return usageError("create: PATH expected");
    // An existing path is refused before the storage is opened, so `create` does not touch a file
    // that is already there.
    if (exists(path)) {
        std::cerr << "designdb: " << path << " exists already\n";
        return 1;
    }
    std::string ddl(dbms::designDdl());
    if (!ddlFile.empty()) {
        std::ifstream in(ddlFile, std::ios::binary);
        if (!in) {
            std::cerr << "designdb: " << ddlFile << ": cannot be read\n";
            return 1;
        }
        std::stringstream text;
        text << in.rdbuf();
        ddl = text.str();
    }
    std::string error;
    auto s = dbms::Storage::open(path, ddl, error);
    if (!s) {
        std::cerr << "designdb: " << error << "\n";
        return 1;
    }
    // Has to be asked before the close, because nothing has been stored in the new database yet.
    s->keepWhenEmpty();
    // The close can still fail, and without this test a database that was not completed would be
    // reported as created.
    if (!s->close(true)) {
        std::cerr << "designdb: " << s->endError() << "\n";
        return 1;
    }
    return 0;
}

int run(std::vector<std::string> args) {
    if (args.empty()) return usageError("a command expected");
    if (args[0] == "--help" || args[0] == "-h") {
        std::cout << USAGE;
        return 0;
    }
    std::string cmd = args[0];
    args.erase(args.begin());
    if (cmd == "create") return create(args);
    // The command is checked before the number of arguments, so a mistyped command is named even
    // when its PATH is missing too.
    if (cmd != "dump" && cmd != "check" && cmd != "ddl") return usageError("unknown command " + cmd);
    if (args.size() != 1) return usageError(cmd + ": PATH expected");
    auto s = openExisting(args[0]);
    if (!s) return 1;
    if (cmd == "dump") {
        // The dump is printed before the storage is asked for a failure. What could be read
        // therefore still reaches standard output, and the error message and exit status 1 tell
        // that it is not complete.
        std::cout << dbms::dumpDatabase(*s);
        if (s->failure()) {
            std::cerr << "designdb: " << args[0] << ": "
                      << (s->isDamaged() ? "the design database is damaged: " + s->damage()
                                         : s->failureText())
                      << "\n";
            s->close(false);
            return 1;
        }
    } else if (cmd == "ddl") {
        std::cout << s->schema().ddl();
    } else {
        // The faults are the result of the check, so they go to standard output with their count;
        // standard error is kept for failures of the tool itself.
        auto faults = dbms::checkDatabase(*s);
        for (const auto& f : faults) std::cout << f << "\n";
        if (!faults.empty()) {
            std::cout << faults.size() << " fault(s)\n";
            s->close(false);
            return 1;
        }
        std::cout << "ok\n";
    }
    s->close(false);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // `run` has finished, with its database closed, before `checkedExit` receives the status.
    return tools::checkedExit("designdb", run(std::vector<std::string>(argv + 1, argv + argc)));
}
