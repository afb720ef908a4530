// Helpers of the extension routines' tests: calling a routine with run-time
// values as a procedure would, a fixture design database with logical data
// structures and physical schemas, and running the programs' executables.
#pragma once
#include <string>
#include <vector>

#include "tests/support/Command.h"
#include "tests/support/TempDir.h"
#include "xrt/extend.h"

namespace xbtest {

using testsupport::TempDir;

xrt::Value T(std::string text);
xrt::Value N(double number);
xrt::Value L(bool logical);

// Calls an extension-form routine with its parameters; its result.
xrt::Value ext(xrt::ExtensionRoutine routine, const std::vector<xrt::Value>& params = {});
// Calls a CALL-form routine with the values as its arguments by reference.
void call(xrt::CallRoutine routine, std::vector<xrt::Value>& args);

// The fixture design database at `path`: the logical data structures ORDERS
// (entities CUSTOMER, ORDER, ORDERLINE), CUSTOMERS (ADDRESS, CUSTOMER) and
// STOCK (none), described in LDSDESC; the physical schemas SALESDB and STOCKDB.
void makeDesignDatabase(const std::string& path);

// Runs a command line (stdin from /dev/null); its exit status and what it
// wrote on stdout and stderr.
using RunResult = testsupport::CommandResult;
RunResult command(const std::string& line);
// The path of an executable of the build.
std::string bin(const std::string& name);

}  // namespace xbtest
