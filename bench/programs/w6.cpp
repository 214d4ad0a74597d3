// W6 calls: a procedure that is really called (not inlined), its first
// parameter by reference.
#include <cstdint>
#include <cstdio>

__attribute__((noinline)) void add_into(int16_t& a, int16_t b) {
    int16_t c = static_cast<int16_t>(a + b);
    a = c;
    asm volatile("" ::: "memory");
}

int main() {
    int32_t total = 0;
    for (int j = 1; j <= 1000; ++j) {
        int16_t x = 0;
        for (int i = 1; i <= 1000; ++i) add_into(x, 3);
        total = total + x;
    }
    std::printf("%d\n", total);
}
