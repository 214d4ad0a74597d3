// W1 integer loop, in 16-bit integers as our program has them.
#include <cstdint>
#include <cstdio>

int main() {
    int16_t s = 0;
    for (int16_t j = 1; j <= 2000; ++j) {
        for (int16_t i = 1; i <= 5000; ++i) {
            s = static_cast<int16_t>((s + i * 3) % 16381);
        }
    }
    std::printf("%d\n", s);
}
