// Output initialisation of the picture program: the raster block and the
// output line buffer taken from the PC's free memory for a job, and released
// at its end.
#pragma once

// Takes the device values from the hardware option (width, raster height Hr,
// the title's factors) and the title's rotate flag, allocates the output line
// buffer and the raster block and computes the band geometry; 0, or the
// failure code 1, 2 or 3.
int pic_output_init();
// Releases the raster block and the output line buffer when they were allocated.
void pic_free_raster();
