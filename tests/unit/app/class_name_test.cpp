#include "app/class_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <ios>
#include <new>
#include <random>
#include <stdexcept>
#include <typeinfo>

#include <gtest/gtest.h>

using namespace velmorique;

namespace velmorique::testing::deeper {
struct Nested {};
}  // namespace velmorique::testing::deeper
namespace {
struct Hidden {};
}  // namespace
struct AtTheTop {};
template <class T>
struct Box {};

namespace {

// The runtime's own demangler, which the program's stands in for.
std::optional<std::string> runtimeName(const std::string& mangled) {
    int status = -1;
    char* name = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
    if (status != 0 || name == nullptr) return std::nullopt;
    std::string copy(name);
    std::free(name);
    return copy;
}

}  // namespace

// The types of exceptions a program throws, its own and the standard library's, a tagged
// one among them: each named as the runtime names it.
TEST(ClassName, NamesThePlainClassesAsTheRuntimeDoes) {
    for (const std::type_info* type :
         {&typeid(velmorique::testing::deeper::Nested), &typeid(Hidden), &typeid(AtTheTop), &typeid(std::bad_alloc),
          &typeid(std::length_error), &typeid(std::out_of_range), &typeid(std::logic_error),
          &typeid(std::bad_array_new_length), &typeid(std::ios_base::failure)}) {
        const std::string mangled = type->name();
        const auto expected = runtimeName(mangled);
        ASSERT_TRUE(expected) << mangled;
        EXPECT_EQ(demangledClassName(mangled), expected) << mangled;
    }
}

// What the grammar does not hold gives no name, however close it comes: the terminate
// handler then shows the mangled name, never a wrong one.
TEST(ClassName, GivesNoNameOutsideThePlainClasses) {
    for (const char* mangled : {"",           "i",      "Pi",      "3BoxIiE", "St6vectorIiSaIiEE",
                                "Ss",         "Sa",     "_Z3foov", "N3foo",   "N3fooE3bar",
                                "NE",         "N",      "St",      "3fo",     "03foo",
                                "3foo3bar",   "N3fooB", "N3fooBE", "3fooB",   "Z3foovE3bar",
                                "N3foo3barE1"}) {
        EXPECT_EQ(demangledClassName(mangled), std::nullopt) << mangled;
    }
    EXPECT_EQ(demangledClassName(typeid(Box<int>).name()), std::nullopt);
}

// Names drawn from the grammar (nested or not, std:: or not, parts of one to two dozen
// bytes, unnamed namespaces, ABI tags) agree with the runtime's; strings drawn from the
// grammar's alphabet get a name only where the runtime gives the same one.
TEST(ClassName, AgreesWithTheRuntimeOnNamesDrawnAtRandom) {
    std::mt19937 random(20261221);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const auto identifier = [&] {
        static constexpr std::string_view letters = "abcxyzABCXYZ_0123456789";
        if (pick(8) == 0) return std::string("_GLOBAL__N_1");
        std::string id(1, "abcXYZ_"[pick(7)]);
        for (int i = pick(24); i > 0; --i)
            id += letters[static_cast<std::size_t>(pick(static_cast<int>(letters.size())))];
        return id;
    };
    const auto sourceName = [&] {
        const std::string id = identifier();
        return std::to_string(id.size()) + id;
    };
    for (int round = 0; round < 3000; ++round) {
        const bool nested = pick(2) == 0;
        std::string mangled = nested ? "N" : "";
        if (pick(3) == 0) mangled += "St";
        for (int parts = nested ? 1 + pick(4) : 1; parts > 0; --parts) {
            mangled += sourceName();
            if (pick(6) == 0) mangled += "B" + sourceName();
        }
        if (nested) mangled += "E";
        const auto expected = runtimeName(mangled);
        ASSERT_TRUE(expected) << mangled;
        EXPECT_EQ(demangledClassName(mangled), expected) << mangled;
    }
    for (int round = 0; round < 20000; ++round) {
        static constexpr std::string_view alphabet = "NESBtIi0123456789abc_";
        std::string text;
        for (int i = pick(16); i > 0; --i)
            text += alphabet[static_cast<std::size_t>(pick(static_cast<int>(alphabet.size())))];
        if (const auto name = demangledClassName(text)) {
            EXPECT_EQ(runtimeName(text), name) << text;
        }
    }
}
