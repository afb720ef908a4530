// The post-load step: after the last group, closes the interchange file,
// empties the log of loaded objects and ends the printed report.
#include "loader/r83post.h"

#include "base/cox000.h"
#include "designdb/dml.h"
#include "loader/R83GLOBL.h"
#include "loader/LOADREP.h"
#include "loader/div000.h"

void DL_LOGEND() { base::DBCHECK(DML_REMOVEALL("$SYSSET"), DB_OK); }

void DL_POSTLOAD() {
    DV_CLOSE();
    DL_LOGEND();
    DL_REPEND();
}
