#include "platform/web/page_text.h"

#include <cstdint>

#include "platform/shared/cp437.h"

namespace velmorique {

std::string pageText(std::string_view bytes) {
    std::string text;
    for (const char ch : bytes) {
        switch (const auto c = static_cast<uint8_t>(ch)) {
            case '\r':
            case 0x07: break;
            case '\n':
            case 0x0C: text.push_back('\n'); break;
            case '\t': text.push_back('\t'); break;
            default: cp437::appendGlyph(text, c, true); break;
        }
    }
    return text;
}

}  // namespace velmorique
