// The prelude of a load: empties the log of loaded objects, resets the report,
// opens the interchange file on the chosen drive and reads its version line.
// Physical schema data is loaded only from a file of version 3.2 or below into a
// design database that has the physical design sets; otherwise the report says
// why and the "SCHEMA" kind is deselected for this load.
#include "loader/r83prel.h"

#include "base/FMX000.h"
#include "base/cox000.h"
#include "designdb/dml.h"
#include "loader/R83GLOBL.h"
#include "loader/LOADREP.h"
#include "loader/div000.h"

namespace {

constexpr int SCHEMA_KIND = KIND_SCHEMA;
constexpr int16_t HIGHEST_PDS_VERSION = 32;
constexpr int VOLUME_NOT_OPENED_MSG = 325;
constexpr uint16_t PDGNAMES_CHECK = 101;

bool isDigit(uint8_t c, char from) { return c >= uint8_t(from) && c <= '9'; }

void deselectSchema() { KIND_TABLE[SCHEMA_KIND].select = 'N'; }

}  // namespace

void DL_LOGSTART() { base::DBCHECK(DML_REMOVEALL("$SYSSET"), DB_OK); }

int16_t DL_PARSEVERSION(const base::CountedString<255>& line) {
    if (line.length() < 4) return -1;
    if (line[1] != 'V' && line[1] != 'v') return -1;
    if (!isDigit(line[2], '1') || line[3] != '.' || !isDigit(line[4], '0')) return -1;
    return int16_t(10 * (line[2] - '0') + (line[4] - '0'));
}

void DL_PDSCHECK(const base::CountedString<255>& line) {
    const base::StatusSet accepted{0, 2, 21, 255};
    DBMS_STATUS status = base::DBCHECKX(FFM("PDGNAMES"), accepted, PDGNAMES_CHECK);
    int16_t version = DL_PARSEVERSION(line);
    if (KIND_TABLE[SCHEMA_KIND].select != 'A') return;
    if (version < 0) {
        DL_REPVERSIONFORMAT();
    } else if (version > HIGHEST_PDS_VERSION) {
        DL_REPVERSIONHIGH();
    } else if (status == DBS_NOSUCHSET) {
        DL_REPOLDDATABASE();
    } else {
        return;
    }
    deselectSchema();
    DL_REPPDSIGNORED();
}

bool DL_PRELUDE() {
    DL_LOGSTART();
    DL_REPRESET();
    base::CountedString<255> line;
    int16_t result = DV_BEGINREAD(DL_DRIVE, line);
    if (result == 0) {
        DL_PDSCHECK(line);
        return true;
    }
    if (result != -1) base::FM_ERRMSG(VOLUME_NOT_OPENED_MSG);
    return false;
}
