// Main flow of the picture program W5: the program state, the entry pic_main,
// the start-up sequence, the termination, the fatal-message and operator
// interrupt dialogs. Also declares the renderer's entry points that the main
// flow calls (defined by the raster unit).
#pragma once
#include <cstdint>
#include <string>

// Program state.
extern std::string pic_intfile_name;  // the second command-line argument
extern int16_t pic_delete_flag;       // 1: delete the intermediate file at the end
extern int16_t pic_eof;               // 1: the intermediate file is exhausted
extern int16_t pic_initialised;       // 1 from the intermediate file's open to termination
extern int16_t pic_position_unit;     // page printer: 300 div resolution (1 until set)

constexpr int PIC_SYSDIR_MAX = 53;    // characters of the system directory

// Exit codes.
enum : int {
    PIC_EXIT_OK = 0, PIC_EXIT_NO_PARAMS = 96, PIC_EXIT_NO_INTFILE = 97,
    PIC_EXIT_INTERRUPTED = 98, PIC_EXIT_FATAL = 99,
};

// Program entry with the program's own arguments (count, texts; no program
// name). Never returns.
[[noreturn]] void pic_main(int count, const char* const* args);
void pic_init(const std::string& sysdir);
void pic_terminate();
[[noreturn]] void pic_fatal(const char* text, const char* arg);
int pic_interrupt();   // 0 when the operator continues; exits with 98 on Esc

// The renderer (raster bands, line drawing, printer output):
//  pic_output_init: output line buffer and raster block; 0 or failure 1, 2, 3.
//    Reads pic_hardware (width, height = raster height Hr, factors = the title's
//    factors) and pic_title.rotate.
//  pic_render_page: draws and sends the current page band by band; on return the
//    current line is the next Page line, or pic_eof is 1.
//  pic_free_raster: releases the raster block when one was allocated.
int pic_output_init();
void pic_render_page();
void pic_free_raster();
