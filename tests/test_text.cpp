// SPDX-License-Identifier: MIT
#include "test_text.h"

#include <unistd.h>

using namespace std::string_literals;

const std::string kSteeringAlphabet = "\n\r \t/*\"'\\ab\0\xff"s;
const std::string kSourceAlphabet = "ab /*\n\"'\\";

std::string RandomText(std::mt19937 &random, std::size_t n, const std::string &alphabet) {
    std::string text(n, '\0');
    for (char &c : text)
        c = alphabet[random() % alphabet.size()];
    return text;
}

std::string Hex(const unsigned char digest[16]) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 16; i++) {
        text += digits[digest[i] >> 4];
        text += digits[digest[i] & 15];
    }
    return text;
}

bool WriteAll(int fd, const char *data, std::size_t n) {
    for (std::size_t done = 0; done < n;) {
        const ssize_t w = write(fd, data + done, n - done);
        if (w <= 0)
            return false;
        done += static_cast<std::size_t>(w);
    }
    return true;
}
