// Main flow of the picture program W5: the command line, the start-up sequence
// (console, Ctrl-Break handler, parameter file, intermediate file, output
// device, hardware file, raster memory, job start), the page loop, the
// termination and the two operator dialogs (fatal message, interrupt).
#include "picture/pic_main.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "pc/dos/dos.h"
#include "picture/pic_console.h"
#include "picture/pic_device.h"
#include "picture/pic_intfile.h"
#include "picture/pic_params.h"
#include "picture/rastermem.h"
#include "picture/render.h"

// Runs one print job from start to exit. pic_main checks the arguments, pic_init makes the
// console, files, device and raster settings ready, and the loop then prints one page per pass
// until pic_eof is set. The steps share pic_params, pic_hardware and pic_title, so a step may run
// only after those that fill what it reads. pic_initialised tells both dialogs whether a job is
// open and must go through pic_terminate before the exit.
std::string pic_intfile_name;
int16_t pic_delete_flag = 0;
int16_t pic_eof = 0;
int16_t pic_initialised = 0;
int16_t pic_position_unit = 1;

namespace {

// Inner texts must be exactly 26 characters: they fill columns 27 to 52, and the right edge stands
// in column 53.
constexpr int BOX_TOP = 9, BOX_LEFT = 26, BOX_INNER = 26;

void onBreak() { pic_interrupt(); }

// One row of the progress box: left edge, the inner text, right edge.
void boxRow(int row, uint8_t left, const char* inner, uint8_t right) {
    uint8_t attr = uint8_t(pic_params.normalAttr);
    pic_put_cell(row, BOX_LEFT, left, attr);
    pic_print_at(row, BOX_LEFT + 1, attr, inner);
    pic_put_cell(row, BOX_LEFT + 1 + BOX_INNER, right, attr);
}

void drawProgressBox() {
    char line[BOX_INNER + 1], blank[BOX_INNER + 1];
    std::memset(line, 0xCD, BOX_INNER);
    std::memset(blank, ' ', BOX_INNER);
    line[BOX_INNER] = blank[BOX_INNER] = 0;
    boxRow(BOX_TOP, 0xC9, line, 0xBB);
    boxRow(BOX_TOP + 1, 0xBA, " Printing Picture phase 2 ", 0xBA);
    for (int row = BOX_TOP + 2; row <= BOX_TOP + 5; ++row) boxRow(row, 0xBA, blank, 0xBA);
    boxRow(BOX_TOP + 6, 0xBA, "     Hit ESC to abort     ", 0xBA);
    boxRow(BOX_TOP + 7, 0xC8, line, 0xBC);
    // Centred on column 40 in a row already blanked above: the longest name, 25 characters, starts
    // at 40 - 12 = 28 and ends at 52, still inside the edges.
    int len = int(std::strlen(pic_title.name));
    pic_print_at(12, 40 - len / 2, uint8_t(pic_params.highlightAttr), pic_title.name);
}

// Hardware settings that cannot drive a device of their class are refused
// before anything is printed (the job-end sequence included).
void refuseHardware() {
    // The job is already open here, so pic_fatal runs pic_terminate and with it pic_job_end; the
    // reset leaves that step only empty sequences.
    pic_hardware = PicHardware{};
    pic_fatal("W522  Syntax error in hardware file : ", pic_params.hardwareFile);
}

// Must run before pic_init divides 300 by the resolution: 0 would divide by zero, and 301 would
// give a position unit of 0. Pins must be whole bytes, so 24 passes and 9 is refused.
void checkHardware() {
    const PicHardware& h = pic_hardware;
    bool pin = h.deviceClass == 0, page = h.deviceClass == 1;
    if (!pin && !page) return;   // refused at the output initialisation
    if (h.width < 1) refuseHardware();
    if (pin && (h.pins < 1 || h.pins % 8 != 0 || h.passSpacing < 1)) refuseHardware();
    if (page && (h.resolution < 1 || h.resolution > 300)) refuseHardware();
}

void readHardware(const std::string& sysdir) {
    std::string path = sysdir + "\\" + pic_params.hardwareFile + ".GHF";
    int result = pic_find_option(path, pic_params.optionLetter);
    if (result == PIC_HW_NO_FILE)
        pic_fatal("W520  Hardware file not found : ", pic_params.hardwareFile);
    if (result == PIC_HW_NO_OPTION)
        pic_fatal("W521  Hardware option not found in file : ", pic_params.hardwareFile);
    if (result != PIC_HW_OK)
        pic_fatal("W522  Syntax error in hardware file : ", pic_params.hardwareFile);
    checkHardware();
}

// Printable lines times dots per text line; the S key's height gives way to it.
// A raster of no rows, or of more rows than a 32-bit row number can count,
// cannot be printed.
void setRasterHeight() {
    const PicHardware& h = pic_hardware;
    // The product is taken in 64 bits because 16-bit fields can multiply past 32 bits. With 66
    // lines, 6 of them not printable, and 36 dots per line, the height is 60 * 36 = 2160.
    const int64_t printable = int64_t(pic_params.pageLength) - h.lines[0] - h.lines[1] -
                              h.lines[2] - h.lines[3];
    const int64_t height = printable * h.dotsPerLine;
    // The line count is tested by itself because two negative factors would give a positive
    // height: -2 * -10 = 20.
    const bool usable = printable >= 1 && height >= 1 && height <= INT32_MAX;
    pic_hardware.height = usable ? int32_t(height) : 0;
    if ((h.deviceClass == 0 || h.deviceClass == 1) && !usable) refuseHardware();
}

}  // namespace

void pic_main(int count, const char* const* args) {
    if (count < 2 || count > 3) pic_fatal("W501  Invalid number of parameters.", "");
    // Any other third argument is accepted and leaves the intermediate file in place.
    pic_delete_flag =
        count == 3 && (std::strcmp(args[2], "D") == 0 || std::strcmp(args[2], "d") == 0);
    pic_intfile_name = args[1];
    pic_init(args[0]);
    // pic_init has already read the first page line, so at least one page is printed.
    while (pic_eof == 0) {
        pic_page_start();
        pic_render_page();
        pic_page_end();
    }
    pic_terminate();
    pc::dos::terminate(PIC_EXIT_OK);
}

void pic_init(const std::string& sysdir) {
    pic_initialised = 0;
    pic_clear_screen();
    pc::dos::setBreakHandler(onBreak);
    if (pc::dos::breakHandler() != onBreak)
        pic_fatal("W5XX  Internal error : ", "Control Break Set.");

    pic_read_params(sysdir);
    // These two exits come before the job is open, so they skip both the dialog and pic_terminate.
    if (!pic_params.hardwareFile[0] || !pic_params.deviceName[0] || pic_params.optionLetter == ' ')
        pc::dos::terminate(PIC_EXIT_NO_PARAMS);
    if (!pic_open_intfile(pic_intfile_name)) pc::dos::terminate(PIC_EXIT_NO_INTFILE);
    pic_eof = 0;
    // Set only once the file is open, since from here a fatal message closes it and may delete it.
    pic_initialised = 1;
    pic_status("W5 Initialising ...");

    pic_device_open();
    readHardware(sysdir);
    // Integer division: 300 dpi gives 1, 150 gives 2, 75 gives 4, and 200 also gives 1.
    if (pic_hardware.deviceClass == 1) pic_position_unit = int16_t(300 / pic_hardware.resolution);

    if (pic_next_line() != 'T')
        pic_fatal("W502  Initialisation failed : ", "No title line in int file.");
    pic_parse_title(pic_title);
    pic_hardware.xFactor = pic_title.xFactor;
    pic_hardware.yFactor = pic_title.yFactor;
    setRasterHeight();

    int tag = pic_next_line();
    if (tag == PIC_TAG_END) pic_fatal("W515  Empty picture : ", pic_title.name);
    if (tag != 'P') pic_fatal("W502  Initialisation failed : ", "Page line not second.");

    drawProgressBox();
    int failure = pic_output_init();
    if (failure != 0) {
        char code[12];
        // A failure of 3 is shown as 1003.
        std::snprintf(code, sizeof code, "%d", 1000 + failure);
        pic_fatal("W502  Initialisation failed : ", code);
    }
    pic_job_start();
    pic_blank_status();
}

void pic_terminate() {
    pic_initialised = 0;
    pic_free_raster();
    pic_job_end();
    if (pic_device_type == PIC_DEV_FILE) pic_device_close();
    pic_close_intfile();
    // Removed only after it is closed, and also after a fatal message or an abort, since both come
    // through here.
    if (pic_delete_flag == 1) pc::dos::remove(pic_intfile_name);
}

void pic_fatal(const char* text, const char* arg) {
    pic_blank_status();
    // The argument follows the text directly: a 32-character text puts it in column 32, and a
    // 5-letter argument puts the closing mark in column 37.
    int col = int(std::strlen(text));
    pic_warning(text);
    pic_print_at(PIC_STATUS_ROW, col, uint8_t(pic_params.highlightAttr), arg);
    col += int(std::strlen(arg));
    pic_print_at(PIC_STATUS_ROW, col, uint8_t(pic_params.warningAttr), " \x11\xD9 ");
    pc::dos::exitMessage(std::string(text) + arg);
    pic_wait_choice(false);
    pic_blank_status();
    if (pic_initialised == 1) pic_terminate();
    pc::dos::terminate(PIC_EXIT_FATAL);
}

int pic_interrupt() {
    pic_blank_status();
    pic_warning("W599  User Interrupt. [ENTER to continue, ESC to exit.] ");
    int key = pic_wait_choice(true);
    pic_blank_status();
    // Only Enter (13) returns to the caller; any other result ends the program.
    if (key == 13) {
        pic_status("W5 Continuing .");
        return 0;
    }
    pic_warning("W599  User abort.");
    pc::dos::exitMessage("W599  User abort.");
    if (pic_initialised == 1) pic_terminate();
    pc::dos::terminate(PIC_EXIT_INTERRUPTED);
}
