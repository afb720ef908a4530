// The post-load step: closes the interchange file, the log of loaded objects and
// the printed report.
#pragma once

void DL_POSTLOAD();

// Empties the log of loaded objects (the set $SYSSET).
void DL_LOGEND();
