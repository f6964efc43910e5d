#pragma once
// A fast way through entries read from a file with no screen to show them: the bytes the
// input already holds read ahead are taken into the editor's typeahead batch by the run,
// rather than one read and one key each.
//
// Why it gives what the plain way gives. Without a screen nothing is echoed before Enter,
// and a plain byte (20h and up) does nothing but go into the batch, which is stored whole
// once it holds 16 or an editing key comes. So moving the run of plain bytes into the batch
// and consuming exactly as many from the input is what reading them one by one does; a
// seventeenth plain byte stores the full batch first, as taking it one by one would; the
// first other byte is the next key, consumed as one read would consume it. The check point
// between the bytes of a redirected entry only takes signals, and it runs before each run.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/line_editor.h"
#include "foundation/bytes.h"
#include "foundation/run_hooks.h"
#include "platform/standard_handles.h"

namespace velmorique {

// The next key's character, once the plain bytes before it are in the batch; nothing when
// the input holds no byte read ahead. storeBatch stores the batch as the editor does.
template <class StoreBatch>
std::optional<uint8_t> takeReadAheadBytes(LineEditor& editor, StandardHandles& handles, RunHooks& run,
                                          StoreBatch storeBatch) {
    for (;;) {
        run.signalPoint();
        ReadAhead& readAhead = handles.readAhead();
        const std::string_view ahead = readAhead.bytes();
        const std::size_t room = LineEditor::typeaheadSize - editor.typeaheadCount;
        const std::size_t plain = firstByteBelow(ahead.data(), std::min(ahead.size(), room), 0x20);
        moveShortBytes(reinterpret_cast<char*>(editor.typeahead.data()) + editor.typeaheadCount, ahead.data(), plain);
        editor.typeaheadCount = static_cast<uint8_t>(editor.typeaheadCount + plain);
        if (plain == ahead.size()) {
            readAhead.consume(plain);
            return std::nullopt;
        }
        const auto next = static_cast<uint8_t>(ahead[plain]);
        readAhead.consume(plain + 1);
        if (next < 0x20) return next;
        storeBatch();  // a seventeenth plain byte: the full batch goes first
        editor.typeahead[editor.typeaheadCount++] = next;
    }
}

}  // namespace velmorique
