// W5 printing: 1 to 200000, one a line.
#include <cstdio>

int main() {
    for (long i = 1; i <= 200000; ++i) std::printf("%ld\n", i);
}
