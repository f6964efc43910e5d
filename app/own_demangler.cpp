// The demangler the C++ runtime calls, in place of its own where the runtime is linked in.
// Only the default terminate handler calls it, to name the type of an exception that ended
// the program, an end no run of a sound program reaches; yet the runtime's own demangler
// (44 KB of text, 3 KB of tables the loader relocates) came into every start with it, and
// cost a short run a few page faults. Every exception the program throws is of a plain
// class, which demangledClassName names as the runtime's demangler does; any other name is
// reported as not demangled (status -2), and the handler then shows it as mangled.
#include <cxxabi.h>

#include <cstdlib>
#include <cstring>

#include "app/class_name.h"

namespace __cxxabiv1 {

extern "C" char* __cxa_demangle(const char* mangled, char* buffer, std::size_t* length, int* status) {
    const auto answer = [status](int code) {
        if (status != nullptr) *status = code;
        return nullptr;
    };
    if (mangled == nullptr || (buffer != nullptr && length == nullptr)) return answer(-3);
    try {
        const std::optional<std::string> name = velmorique::demangledClassName(mangled);
        if (!name) return answer(-2);
        const std::size_t size = name->size() + 1;
        char* out = buffer;
        if (out == nullptr || *length < size) {
            out = static_cast<char*>(std::realloc(buffer, size));
            if (out == nullptr) return answer(-1);
            if (length != nullptr) *length = size;
        }
        std::memcpy(out, name->c_str(), size);
        answer(0);
        return out;
    } catch (...) {  // no memory for the name: the handler shows it mangled
        return answer(-1);
    }
}

}  // namespace __cxxabiv1
