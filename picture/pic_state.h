// Program state of the picture program W5 and its two ways out, pic_fatal and
// pic_interrupt: the bottom of the picture units, which every unit may include
// (the main flow defines all of it).
//
// One call cycle is inherent and stays: every failure ends through pic_fatal,
// which runs the termination while the job is open; the termination sends the
// job-end sequence through the device writer; the device writer can meet a
// printer that is not on line (its dialog ends through pic_fatal on Esc) or an
// Esc during a serial wait (pic_interrupt, which terminates on Esc as well). So
//   pic_fatal / pic_interrupt -> pic_terminate -> pic_job_end
//     -> pic_device_write -> pic_fatal / pic_interrupt.
// It ends because pic_terminate clears pic_initialised before it sends
// anything: a fatal message during the termination exits without a second one.
#pragma once
#include <cstdint>
#include <string>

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

// Shows `text` and `arg` on row 24, waits for Enter, terminates an open job and
// exits with 99.
[[noreturn]] void pic_fatal(const char* text, const char* arg);
// The operator interrupt dialog: 0 when the operator continues with Enter;
// Esc terminates an open job and exits with 98.
int pic_interrupt();
