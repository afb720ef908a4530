// The database manager's residency in the PC stand-in: as the machine options
// say (--db, --no-db, --db-int), the manager opens the design database (made
// with the current schema when the file is missing; the file appears when a
// run commits something into it), writes its signature into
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
// A program that only reads (`create` false) is refused a database file that
// does not exist: none is made, and the program finds no manager.
bool goResident(bool create = true);
const std::string& residentError();

// What the end of the run did with the design database: no manager was
// resident (or it is not ended yet), the run's changes were committed, the
// run stored nothing, or its changes were not committed (rolled back, or the
// commit failed).
enum class RunEnd { NoManager, Committed, NothingStored, NotCommitted };
RunEnd runEnd();

// The resident engine (nullptr when none), for tools and tests.
Engine* residentEngine();

}  // namespace dbms
