#pragma once
// Bytes for the printer or a redirected standard output, as the page shows them.
#include <cstddef>
#include <string>
#include <string_view>

namespace velmorique {

// UTF-8 text, the way a printer puts the bytes on paper: CR returns the head (the LF after
// it starts the new line), LF and FF start a new line, TAB is a tab, BEL only rings; every
// other byte is its code page 437 glyph, so nothing in the text is lost or acts as markup.
// It is written into room, which grows as needed and is kept for the next text: a batch's
// output comes in thousands of blocks, and each would otherwise fill a new one first.
struct PageText {
    std::string_view text;  // in room
    std::size_t lines;      // the lines it ends: the page counts a long output's lines
};
PageText pageText(std::string_view bytes, std::string& room);

}  // namespace velmorique
