// W4 arrays: 10001 16-bit elements, 500 summing passes into a 32-bit long.
#include <cstdint>
#include <cstdio>

static int16_t a[10001];

int main() {
    for (int i = 1; i <= 10000; ++i) a[i] = static_cast<int16_t>(i % 100);
    int32_t sum = 0;
    for (int p = 1; p <= 500; ++p) {
        for (int i = 1; i <= 10000; ++i) sum = sum + a[i];
        // Keeps the compiler from folding the 500 passes into one.
        asm volatile("" : "+r"(sum));
    }
    std::printf("%d\n", sum);
}
