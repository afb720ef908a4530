// Page loop of the picture program: draws the current page band by band, each
// band from the page's element lines read again, and sends every band.
#pragma once

// Draws and sends the current page; on return the current line is the next
// Page line, or pic_eof is 1.
void pic_render_page();
