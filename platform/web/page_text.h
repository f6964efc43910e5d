#pragma once
// Bytes for the printer or a redirected standard output, as the page shows them.
#include <string>
#include <string_view>

namespace velmorique {

// UTF-8 text, the way a printer puts the bytes on paper: CR returns the head (the LF after
// it starts the new line), LF and FF start a new line, TAB is a tab, BEL only rings; every
// other byte is its code page 437 glyph, so nothing in the text is lost or acts as markup.
std::string pageText(std::string_view bytes);

}  // namespace velmorique
