#include "platform/windows/command_line.h"

#include <gtest/gtest.h>

using namespace velmorique;

TEST(CommandLine, TheTailIsWhatFollowsTheProgramsNameAsTyped) {
    struct Case {
        std::u16string_view line;
        std::string tail;
    };
    const Case cases[] = {
        {u"velmorique 1000", " 1000"},
        {u"velmorique.exe   -5 ", "   -5 "},
        {u"\"C:\\Program Files\\velmorique.exe\" &HFF", " &HFF"},
        {u"C:\\Pro\"gram Fi\"les\\v.exe 7", " 7"},  // quotes only group, wherever they stand
        {u"v.exe\t2.5", "\t2.5"},
        {u"v.exe \"1 000\"", " \"1 000\""},  // the tail keeps its quotes
        {u"velmorique", ""},
        {u"\"C:\\no end 5", ""},  // an open quote: all of it is the name
        {u"", ""},
        {u"v.exe \u00e9", " \x82"},       // code page 437
        {u"v.exe \u20ac1", " ?1"},        // no byte for it
        {u"v.exe \xd83d\xde00!", " ?!"},  // one character beyond the BMP
        {u"v.exe \xde00", " ?"},          // half of one
    };
    for (const Case& c : cases) EXPECT_EQ(commandTailOf(c.line), c.tail);
}
