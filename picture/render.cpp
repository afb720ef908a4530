// Page loop of the picture program: every page is drawn band by band. Before
// each band the intermediate file returns to the page's first element line and
// every element of the page is read and drawn again into the band, which is
// then sent to the printer.
#include "picture/render.h"

#include "picture/bandout.h"
#include "picture/font.h"
#include "picture/pic_console.h"
#include "picture/pic_intfile.h"
#include "picture/pic_params.h"
#include "picture/pic_state.h"
#include "picture/raster.h"

namespace {

constexpr int ESC = 27;
constexpr int ARC_ROW = 23;

// Reads and draws the page's element lines up to the next Page line or the end
// of the file.
void drawBand() {
    for (;;) {
        if ((pic_poll_key() & 0xFF) == ESC) pic_interrupt();
        int tag = pic_next_line();
        switch (tag) {
        case 'V': {
            PicVector v;
            pic_parse_vector(v);
            pic_draw_vector(v.x1, v.y1, v.x2, v.y2);
            break;
        }
        case 'C': {
            PicString t;
            pic_parse_string(t);
            pic_draw_string(t.x, t.y, t.width, t.height, t.text, t.length);
            break;
        }
        case 'S': {
            PicStyle st;
            pic_parse_style(st);   // sets the dash mask
            break;
        }
        case 'A':
            pic_print_at(ARC_ROW, 0, uint8_t(pic_params.warningAttr),
                         "W512  ARC elements are not supported in this version.");
            break;
        case 'P':
        case PIC_TAG_END:
            return;
        default:
            pic_fatal("W511  Invalid intermediate file : ", "UNKNOWN ELEMENT TAG.");
        }
    }
}

}  // namespace

void pic_render_page() {
    uint32_t pageStart = 0;
    if (!pic_tell_intfile(pageStart)) pic_fatal("W510  Failed file operation", "");
    const uint16_t pageMask = pic_dash_mask;
    for (int32_t b = 0; b < pic_band_count(); ++b) {
        if (!pic_seek_intfile(pageStart)) pic_fatal("W510  Failed file operation", "");
        pic_status("W5 Clearing .. ");
        pic_band_setup(b);
        pic_status("W5 Plotting .. ");
        pic_dash_mask = pageMask;
        pic_eof = 0;
        drawBand();
        pic_status("W5 Printing .. ");
        pic_band_output(b);
    }
}

void pic_band_output(int32_t b) {
    if (pic_hardware.deviceClass == 0) pic_pin_band(b);
    else pic_pcl_band();
}
