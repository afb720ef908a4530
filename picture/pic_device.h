// Output device of the picture program: the device table, the open with its
// probe byte, the one device writer every printer byte passes through (with the
// not-on-line retry dialog and the serial time-outs), the control-sequence
// sender, and the job and page framing.
#pragma once
#include <cstdint>
#include "picture/pic_params.h"

enum PicDeviceType : int16_t {
    PIC_DEV_FILE = 0, PIC_DEV_LPT1 = 1, PIC_DEV_LPT2 = 2, PIC_DEV_LPT3 = 3,
    PIC_DEV_AUX = 4, PIC_DEV_SERIAL = 5,
};

extern int16_t pic_device_type;
extern int32_t pic_device_handle;    // DOS handle for a file; 0 for ports; < 0 failed

// Device type of a (upper-case) device name.
int16_t pic_device_type_of(const char* name);

// Upper-cases pic_params.deviceName, finds its type and opens it (ending the
// program with W507, W599 or W610 when it cannot be opened).
void pic_device_open();
void pic_device_close();   // closes the file of a file device

// Sends n bytes (nothing when n <= 0), with the retry dialog; returns only when
// all are sent, or ends the program.
void pic_device_write(const uint8_t* bytes, int32_t n);
void pic_send_escape(const PicEscape& seq);
void pic_send_slot(int slot);   // pic_send_escape of escape slot `slot`

void pic_job_start();
void pic_job_end();
void pic_page_start();   // parses the current Page line, form prompt, heading
void pic_page_end();
