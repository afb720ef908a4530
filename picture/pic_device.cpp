// Output device of the picture program: chooses the device from its name,
// opens it (a file, a parallel port through the printer BIOS, the DOS auxiliary
// device, or a serial port through the serial BIOS), writes every byte for the
// printer with the not-on-line retry dialog, and frames the job and its pages.
#include "picture/pic_device.h"

#include <cstdio>
#include <cstring>

#include "pc/bios/ports.h"
#include "pc/clock.h"
#include "pc/dos/dos.h"
#include "picture/pic_console.h"
#include "picture/pic_intfile.h"
#include "picture/pic_state.h"

int16_t pic_device_type = PIC_DEV_FILE;
int32_t pic_device_handle = -1;

namespace {

constexpr int16_t NO_TIME_LIMIT = 9999;
constexpr uint32_t POLL_MS = 20;
constexpr uint8_t ESC = 0x1B;

enum class Failure { none, notOnLine, other };
struct SendResult { int32_t sent; Failure failure; };

uint8_t printerPort() { return uint8_t(pic_device_type - PIC_DEV_LPT1); }
uint8_t serialPort() { return uint8_t(pic_params.port - 1); }

uint64_t seconds() { return pc::clock::monotonicMs() / 1000; }

// Blank row 24, the question, Enter or Esc; after Enter "W5 Retrying .. ".
void notOnLineDialog() {
    pic_blank_status();
    pic_warning("W5 Output device is not on-line. [ENTER to retry, ESC to exit]. ");
    if (pic_wait_choice(true) == 27) pic_fatal("W599  User abort.", "");
    pic_blank_status();
    pic_status("W5 Retrying .. ");
}

void sendText(const char* text) {
    pic_device_write(reinterpret_cast<const uint8_t*>(text), int32_t(std::strlen(text)));
}

// ---- Opening.

// A file or DOS device: any file of the name is deleted (the stand-in deletes
// only a regular file, never a device node or a directory) and the name is
// opened for writing; a name that does not exist then is created. A device is
// used as it is. A file that could not be deleted but opens is created anew by
// truncating it, so nothing of its old contents stays behind; a directory or a
// read-only file does not open.
int32_t openFile(const char* name) {
    pc::dos::remove(name);   // a failure is ignored
    auto r = pc::dos::open(name, pc::dos::OPEN_WRITE);
    if (r.err == pc::dos::OK) {
        if (pc::dos::isDevice(r.handle)) return r.handle;
        pc::dos::close(r.handle);
    } else if (r.err != pc::dos::ERR_FILE_NOT_FOUND) {
        return -1;
    }
    auto c = pc::dos::create(name, 0);
    return c.err == pc::dos::OK ? int32_t(c.handle) : -1;
}

bool printerReady(uint8_t status) {
    return !(status & pc::ports::PRN_PAPER_OUT) && (status & pc::ports::PRN_NOT_BUSY);
}

// A parallel port: initialise it and wait for it to be ready, with the dialog
// after every time-out (which grows by a second each time).
int32_t openPrinter() {
    uint64_t timeout = 4;
    bool shown = false;
    for (;;) {
        uint64_t start = seconds();
        uint8_t status = pc::ports::printerInit(printerPort());
        if (status == pc::ports::PRN_TIMEOUT) return -1;   // the call came back unchanged
        while (!printerReady(status) && seconds() < start + timeout) {
            pc::clock::sleepMs(POLL_MS);
            status = pc::ports::printerStatus(printerPort());
        }
        if (printerReady(status)) break;
        ++timeout;
        notOnLineDialog();
        shown = true;
    }
    if (shown) pic_blank_status();
    return 0;
}

// The CP settings, checked in order; the serial BIOS initialisation byte.
uint8_t serialSettings() {
    const PicParams& p = pic_params;
    static const int16_t bauds[] = {110, 150, 300, 600, 1200, 2400, 4800, 9600};
    const char* fault = "W610  Invalid CP line in PARAMS.DAT : ";
    if (p.port != 1 && p.port != 2) pic_fatal(fault, "port number.");
    int baudCode = -1;
    for (int i = 0; i < 8; ++i)
        if (p.baud == bauds[i]) baudCode = i;
    if (baudCode < 0) pic_fatal(fault, "baud rate.");
    int parityCode = p.parity == 'E' ? 3 : p.parity == 'O' ? 1 : p.parity == 'N' ? 0 : -1;
    if (parityCode < 0) pic_fatal(fault, "parity.");
    if (p.stopBits != 1 && p.stopBits != 2) pic_fatal(fault, "stop bits.");
    if (p.wordLength != 7 && p.wordLength != 8) pic_fatal(fault, "word length.");
    if (p.timeout < 0) pic_fatal(fault, "time out.");
    return uint8_t(baudCode * 32 + parityCode * 8 + (p.stopBits - 1) * 4 + (p.wordLength - 5));
}

int32_t openSerial() {
    uint8_t init = serialSettings();
    if (pc::ports::serialInit(serialPort(), init) == init) return -1;   // came back unchanged
    bool shown = false;
    while (pc::ports::serialSend(serialPort(), 0) & pc::ports::COM_TIMEOUT) {
        notOnLineDialog();
        shown = true;
    }
    if (shown) pic_blank_status();
    return 0;
}

// ---- Sending.

SendResult sendFile(const uint8_t* bytes, int32_t n) {
    auto r = pc::dos::write(uint16_t(pic_device_handle), bytes, uint32_t(n));
    if (r.err != pc::dos::OK)
        return {0, pc::dos::isCritical(r.err) ? Failure::notOnLine : Failure::other};
    if (r.count < uint32_t(n)) return {int32_t(r.count), Failure::other};
    return {n, Failure::none};
}

SendResult sendPrinter(const uint8_t* bytes, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        if (pc::ports::printerSend(printerPort(), bytes[i]) & pc::ports::PRN_TIMEOUT)
            return {i, Failure::notOnLine};
    return {n, Failure::none};
}

SendResult sendAux(const uint8_t* bytes, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        if (pc::dos::auxOut(bytes[i]) != pc::dos::OK) return {i, Failure::notOnLine};
    return {n, Failure::none};
}

// One byte to the serial port, sent again while the port times out and the
// time-out has not run out (9999: without limit); Esc opens the interrupt dialog.
bool sendSerialByte(uint8_t b) {
    if (!(pc::ports::serialSend(serialPort(), b) & pc::ports::COM_TIMEOUT)) return true;
    uint64_t failedAt = seconds();
    for (;;) {
        if (pic_params.timeout != NO_TIME_LIMIT &&
            seconds() > failedAt + uint64_t(pic_params.timeout))
            return false;
        if (pic_poll_key() == 27) pic_interrupt();
        pc::clock::sleepMs(POLL_MS);
        if (!(pc::ports::serialSend(serialPort(), b) & pc::ports::COM_TIMEOUT)) return true;
    }
}

SendResult sendSerial(const uint8_t* bytes, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        if (!sendSerialByte(bytes[i])) return {i, Failure::notOnLine};
    return {n, Failure::none};
}

SendResult sendSome(const uint8_t* bytes, int32_t n) {
    switch (pic_device_type) {
    case PIC_DEV_SERIAL: return sendSerial(bytes, n);
    case PIC_DEV_LPT1: case PIC_DEV_LPT2: case PIC_DEV_LPT3: return sendPrinter(bytes, n);
    case PIC_DEV_AUX: return sendAux(bytes, n);
    default: return sendFile(bytes, n);
    }
}

}  // namespace

int16_t pic_device_type_of(const char* name) {
    static const struct { const char* name; int16_t type; } table[] = {
        {"LPT1", PIC_DEV_LPT1}, {"LPT2", PIC_DEV_LPT2}, {"LPT3", PIC_DEV_LPT3},
        {"PRN", PIC_DEV_LPT1},  {"COM1", PIC_DEV_AUX},  {"AUX", PIC_DEV_AUX},
        {"COM", PIC_DEV_SERIAL},
    };
    for (const auto& e : table)
        if (std::strcmp(name, e.name) == 0) return e.type;
    return PIC_DEV_FILE;
}

void pic_device_open() {
    char* name = pic_params.deviceName;
    for (char* c = name; *c; ++c)
        if (*c >= 'a' && *c <= 'z') *c = char(*c - 'a' + 'A');
    pic_device_type = pic_device_type_of(name);
    switch (pic_device_type) {
    case PIC_DEV_FILE:
        pic_device_handle = openFile(name);
        if (pic_device_handle >= 0) pic_device_write((const uint8_t*)"", 1);   // the probe byte
        break;
    case PIC_DEV_AUX:
        pic_device_handle = 0;
        pic_device_write((const uint8_t*)"", 1);
        break;
    case PIC_DEV_SERIAL: pic_device_handle = openSerial(); break;
    default: pic_device_handle = openPrinter(); break;
    }
    if (pic_device_handle < 0) pic_fatal("W507  Failed to open output device : ", name);
}

void pic_device_close() {
    if (pic_device_type == PIC_DEV_FILE && pic_device_handle >= 0)
        pc::dos::close(uint16_t(pic_device_handle));
    pic_device_handle = -1;
}

void pic_device_write(const uint8_t* bytes, int32_t n) {
    if (n <= 0) return;
    bool shown = false;
    int32_t done = 0;
    for (;;) {
        SendResult r = sendSome(bytes + done, n - done);
        done += r.sent;
        if (r.failure == Failure::none) {
            if (shown) {
                pic_blank_status();
                pic_status("W5 Plotting .. ");
            }
            return;
        }
        pic_blank_status();
        if (r.failure == Failure::other) pic_fatal("W509  Failed to write to output device.", "");
        notOnLineDialog();
        shown = true;
    }
}

void pic_send_escape(const PicEscape& seq) { pic_device_write(seq.bytes, seq.length); }

void pic_send_slot(int slot) { pic_send_escape(pic_hardware.escape[slot]); }

void pic_job_start() {
    pic_send_slot(PIC_SLOT_JOB_START);
    if (pic_hardware.deviceClass == 0) {
        uint8_t cmd[3] = {ESC, 'C', uint8_t(pic_params.pageLength & 0xFF)};
        pic_device_write(cmd, 3);
    } else if (pic_hardware.deviceClass == 1) {
        char cmd[24];
        std::snprintf(cmd, sizeof cmd, "%s%d%c", "\x1b*t", pic_hardware.resolution, 'R');
        sendText(cmd);
    }
}

void pic_job_end() { pic_send_slot(PIC_SLOT_JOB_END); }

void pic_page_start() {
    pic_parse_page(pic_page);
    char text[48];
    std::snprintf(text, sizeof text, "Page %3d of %3d", pic_page.number, pic_title.pages);
    pic_print_at(14, 32, uint8_t(pic_params.highlightAttr), text);
    if (pic_hardware.manualFeed == 1) {
        pic_blank_status();
        pic_warning("W5 Insert new form now. [ENTER to continue, ESC to exit.] ");
        if (pic_wait_choice(true) == 27) pic_fatal("W599  User abort.", "");
        pic_blank_status();
    }
    pic_send_slot(PIC_SLOT_PAGE_START);
    if (pic_hardware.lines[1] != 0) {
        sendText(pic_title.heading);
        pic_send_slot(PIC_SLOT_HEADING);
        if (pic_page.number == 1) {
            sendText(pic_title.caption);
        } else {
            std::snprintf(text, sizeof text, "Page %d, Row %d, Col %d", pic_page.number,
                          pic_page.row, pic_page.column);
            sendText(text);
        }
    }
    pic_send_slot(PIC_SLOT_PAGE_BODY);
}

void pic_page_end() { pic_send_slot(PIC_SLOT_PAGE_END); }
