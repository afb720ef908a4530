// Stand-in for the renderer while the raster unit is not part of the build:
// a page's element lines are read and checked, but nothing is drawn or sent.
#ifndef PIC_HAVE_RENDERER
#include "picture/pic_console.h"
#include "picture/pic_intfile.h"
#include "picture/pic_main.h"
#include "picture/pic_params.h"

int pic_output_init() { return 0; }

void pic_render_page() {
    for (;;) {
        if (pic_poll_key() == 27) pic_interrupt();
        int tag = pic_next_line();
        if (tag == 'P' || tag == PIC_TAG_END) return;
        if (tag == 'V') {
            PicVector v;
            pic_parse_vector(v);
        } else if (tag == 'C') {
            PicString s;
            pic_parse_string(s);
        } else if (tag == 'S') {
            PicStyle s;
            pic_parse_style(s);
        } else if (tag == 'A') {
            pic_print_at(23, 0, uint8_t(pic_params.warningAttr),
                         "W512  ARC elements are not supported in this version.");
        } else {
            pic_fatal("W511  Invalid intermediate file : ", "UNKNOWN ELEMENT TAG.");
        }
    }
}

void pic_free_raster() {}
#endif
