// W3 strings.
#include <cstdio>
#include <string>

// Builds a 2000-character string ten times, one character at a time, then sums lengths and
// first-character codes of substrings cut from it.
int main() {
    long n = 0;
    std::string s;
    for (int k = 1; k <= 10; ++k) {
        s = "";
        for (int i = 1; i <= 2000; ++i) s = s + static_cast<char>(65 + i % 26);
    }
    for (long j = 1; j <= 100000; ++j) {
        const std::string a = s.substr(0, j % 16 + 1);
        const std::string b = s.substr(j % 1990, 5);
        n = n + static_cast<long>(a.size()) + static_cast<unsigned char>(b[0]);
    }
    std::printf("%ld\n", n);
}
