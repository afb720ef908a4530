// Output initialisation of the picture program: checks the hardware option's
// device class, takes the output line buffer and the raster block from the
// free memory of the PC (the raster gets every byte but a 2048-byte reserve),
// and releases both at termination.
#include "picture/rastermem.h"

#include "picture/pic_intfile.h"
#include "picture/pic_params.h"
#include "picture/pic_state.h"
#include "picture/raster.h"

#include "pc/mem.h"

namespace {

constexpr uint32_t FIRST_BLOCK = 1024;   // the least memory worth gathering
constexpr uint32_t RESERVE = 2048;       // left free beside the raster
constexpr uint32_t MIN_RASTER = 1024;

uint8_t* rasterBlock = nullptr;
uint8_t* lineBlock = nullptr;

}  // namespace

int pic_output_init() {
    const PicHardware& h = pic_hardware;
    // The other device values were checked when the hardware file was read.
    if (h.deviceClass != 0 && h.deviceClass != 1)
        pic_fatal("W522  Syntax error in hardware file : ", "Invalid Device Type.");
    PicRasterSettings settings;
    settings.deviceClass = h.deviceClass;
    settings.width = h.width;
    settings.height = h.height;
    settings.pins = h.pins;
    settings.passSpacing = h.passSpacing;
    settings.slot4Length = h.escape[PIC_SLOT_LINE].length;
    pic_raster_configure(settings);
    pic_set_scales(h.xFactor, h.yFactor, pic_title.rotate);

    const uint32_t lineSize = pic_line_buffer_needed();
    if (pc::mem::freeBytes() < FIRST_BLOCK) return 1;
    lineBlock = static_cast<uint8_t*>(pc::mem::heapAllocate(lineSize));
    if (lineBlock == nullptr) return 2;
    const uint32_t available = pc::mem::freeBytes();
    if (available < RESERVE + MIN_RASTER) return 2;
    const uint32_t budget = available - RESERVE;
    rasterBlock = static_cast<uint8_t*>(pc::mem::heapAllocate(budget));
    if (rasterBlock == nullptr) return 3;
    pic_raster_attach(rasterBlock, budget, lineBlock, lineSize);
    return pic_raster_init();
}

void pic_free_raster() {
    pc::mem::heapRelease(rasterBlock);
    pc::mem::heapRelease(lineBlock);
    rasterBlock = lineBlock = nullptr;
    pic_raster_attach(nullptr, 0, nullptr, 0);
}
