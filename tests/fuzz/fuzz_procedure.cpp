// Fuzz target: procedure files through the run time's parser and runner with
// each program's routine table, run as the program runs one: the run time
// started, the file parsed and bound to the table, BROQUIN's database manager
// made resident on the sample's loaded database, the statements run and
// printed, and the run ended as the program ends it. The input is the
// program's name, 1Eh, the procedure file (without the name and 1Eh, the whole
// input is the file and its length picks the program). After BROQUIN the
// database must be as it was before an abnormal end and sound after a normal
// one.
//
// A procedure may loop forever (DO WHILE .T.) or print huge texts, as users'
// procedures may: the harness bounds the work of each input. Before each
// ENDDO it puts a call of its own routine that counts the loop body's
// statements, and it counts the characters printed; past either budget the
// run is stopped as a signal stops it (not a normal end).
#include <strings.h>

#include "dbms/resident.h"
#include "fuzz_support.h"
#include "pc/dos/dos.h"
#include "pc/exit.h"
#include "xbase/tables.h"
#include "xrt/procedure.h"
#include "xrt/runner.h"

namespace {

constexpr size_t MAX_INPUT = 8192;
constexpr long LOOP_BUDGET = 5000;          // statements of loop bodies run
constexpr size_t PRINT_BUDGET = 1 << 20;    // characters printed
constexpr int STOPPED = 128 + 15;           // the exit code of a run stopped by SIGTERM

const xrt::RoutineTable* const TABLES[] = {&VORNAP_TABLE, &KELTRUM_TABLE, &MIRVOST_TABLE, &SPENDAL_TABLE,
                                           &BROQUIN_TABLE};

struct Budget {
    long loopStatements = 0;
    size_t printed = 0;
};
Budget budget;

[[noreturn]] void stop() { throw pc::ProgramExit{STOPPED, false}; }

// The harness's routine before each ENDDO: its parameter is how many
// statements the loop body holds.
void countLoop() {
    int32_t statements = 0;
    xrt::paramLong(1, statements);
    budget.loopStatements += statements;
    if (budget.loopStatements > LOOP_BUDGET) stop();
}
constexpr xrt::Routine COUNT_LOOP = xrt::extensionRoutine("COUNTLOOP", countLoop);

xrt::Statement countLoopBefore(const xrt::Statement& endWhile, size_t bodyStatements) {
    xrt::Expr count;
    count.literal = xrt::Value::ofNumber(double(bodyStatements));
    xrt::Expr call;
    call.kind = xrt::Expr::RoutineCall;
    call.name = COUNT_LOOP.name;
    call.routine = &COUNT_LOOP;
    call.args.push_back(count);
    xrt::Statement st;
    st.kind = xrt::Statement::Effect;
    st.line = endWhile.line;
    st.exprs.push_back(call);
    return st;
}

// Puts the count before each ENDDO, and moves the loops' jumps with the
// statements.
void countLoops(xrt::Procedure& p) {
    const std::vector<xrt::Statement>& in = p.statements;
    std::vector<size_t> moved(in.size() + 1);
    size_t added = 0;
    for (size_t i = 0; i <= in.size(); ++i) {
        if (i < in.size() && in[i].kind == xrt::Statement::EndWhile) ++added;
        moved[i] = i + added;
    }
    std::vector<xrt::Statement> out;
    for (size_t i = 0; i < in.size(); ++i) {
        xrt::Statement st = in[i];
        if (st.kind == xrt::Statement::EndWhile) out.push_back(countLoopBefore(st, i - st.jump));
        if (st.kind == xrt::Statement::While || st.kind == xrt::Statement::EndWhile) st.jump = moved[st.jump];
        out.push_back(std::move(st));
    }
    p.statements = std::move(out);
}

void say(const std::string& line) { pc::dos::consoleWrite(line + "\r\n"); }

void print(const std::string& line) {
    budget.printed += line.size() + 2;
    if (budget.printed > PRINT_BUDGET) stop();
    say(line);
}

// What the program does with its procedure file, here the input's text;
// the program's exit code.
int runProcedureText(const std::string& text, const xrt::RoutineTable& table, bool resident) {
    const std::string who = std::string(table.program) + ": P.PRG, ";
    if (!xrt::startRunTime()) {
        say(std::string(table.program) + ": not enough memory for the run time");
        return 1;
    }
    xrt::Procedure procedure;
    std::string error;
    if (!xrt::parseProcedure(text, table, procedure, error)) {
        say(who + error);
        return 1;
    }
    countLoops(procedure);
    if (resident) dbms::goResident();
    if (!xrt::runProcedure(procedure, print, error)) {
        say(who + error);
        return 1;
    }
    return 0;
}

const xrt::RoutineTable& tableFor(const std::vector<std::string>& input) {
    if (input.size() > 1)
        for (const xrt::RoutineTable* t : TABLES)
            if (strcasecmp(t->program, input[0].c_str()) == 0) return *t;
    return *TABLES[input.back().size() % std::size(TABLES)];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > MAX_INPUT) return 0;
    std::vector<std::string> input = fuzz::parts(data, size, 2);
    const xrt::RoutineTable& table = tableFor(input);
    bool resident = &table == &BROQUIN_TABLE;
    std::string db = fuzz::freshCopy(fuzz::sampleDatabase(), "PROC.DES");
    std::string drive = fuzz::freshDirectory("C");
    budget = Budget{};
    fuzz::Ending ending =
        fuzz::onMachine({"--drive=C:" + drive, "--db=" + db, "--keys=", "--date=1991-03-14", "--time=10:00:00"},
                        [&] { return runProcedureText(input.back(), table, resident); });
    if (resident) fuzz::checkAfterRun(db, fuzz::sampleDump(), ending);
    return 0;
}
