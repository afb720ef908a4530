// The load driver: reads the interchange file group by group and hands each
// group to the loader of its kind.
#pragma once

// Loads every group up to the end of the interchange file.
void DL_LOADGROUPS();
