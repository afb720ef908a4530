// The database manager's residency in the PC stand-in: as the machine options
// say (--db, --no-db, --db-int), the manager opens the design database (created
// with the current schema when the file is missing), writes its signature into
// resident memory, points its interrupt vector at it and stands behind its far
// entry, where the call interface finds it. Program mains call goResident once.
#pragma once
#include <string>

namespace dbms {

class Engine;

// Makes the manager resident on the running machine. A normal end of the
// program commits the run's changes, any other end rolls them back. Returns
// false, with the reason on stderr and in residentError(), when the design
// database cannot be held (in use by another program, not a design database,
// damaged); the program then finds no manager. With --no-db nothing is done.
bool goResident();
const std::string& residentError();

// The resident engine (nullptr when none), for tools and tests.
Engine* residentEngine();

}  // namespace dbms
