/* The baseline of the batch benchmark: the same CR LF entries read with strtod and
 * rounded with lrint, written as the program lays them out (banner, prompt and entry,
 * pattern, empty line), with buffered stdio. It knows no radix forms, suffixes or
 * embedded blanks; it measures what reading and writing the entries costs in C. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void putBits(unsigned bits, char* out) {
    for (int i = 0; i < 16; ++i) out[i < 8 ? i : i + 1] = (bits >> (15 - i)) & 1 ? '1' : '0';
    out[8] = ' ';
}

int main(void) {
    static char in[1 << 16], outBuffer[1 << 16];
    setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);
    fputs("Quorvantile's Velmorique v1.0                           16-bit pattern\r\n\r\n", stdout);
    char line[260];
    size_t length = 0;
    size_t got;
    while ((got = fread(in, 1, sizeof in, stdin)) > 0) {
        for (size_t i = 0; i < got; ++i) {
            const char c = in[i];
            if (c == '\n') continue;
            if (c != '\r') {
                if (length < 255) line[length++] = c;
                continue;
            }
            line[length] = '\0';
            fputs("Dec...:  ", stdout);
            fwrite(line, 1, length, stdout);
            fputs("\r\n", stdout);
            if (length == 0) return 0;
            char pattern[20];
            putBits((unsigned)lrint(strtod(line, NULL)), pattern);
            memcpy(pattern + 17, "\r\n", 2);
            fwrite(pattern, 1, 19, stdout);
            fputs("\r\n", stdout);
            length = 0;
        }
    }
    return 0;
}
