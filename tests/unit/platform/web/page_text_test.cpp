#include "platform/web/page_text.h"

#include <gtest/gtest.h>

using namespace velmorique;

TEST(PageText, BytesAsAPrinterPutsThem) {
    EXPECT_EQ(pageText("Dec...:  5\r\n"), "Dec...:  5\n");
    EXPECT_EQ(pageText("\t1\a\x0c<b>\x01\x82\x7f"), "\t1\n<b>☺é⌂");
}
