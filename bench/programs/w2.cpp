// W2 real arithmetic, with our program's number model: x and the constants
// are single precision, each step is computed in double and stored back as
// single. Pass "double" to run the same steps in double throughout, as the
// other peers do.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "double") == 0) {
        double x = 0.0;
        for (int j = 1; j <= 1000; ++j) {
            for (int i = 1; i <= 5000; ++i) x = x * 1.000001 + 0.5;
        }
        std::printf("%.9g\n", x);
        return 0;
    }
    const float factor = 1.000001f, half = 0.5f;
    float x = 0.0f;
    for (int j = 1; j <= 1000; ++j) {
        for (int i = 1; i <= 5000; ++i) {
            x = static_cast<float>(static_cast<double>(x) * factor + half);
        }
    }
    std::printf("%.9g\n", static_cast<double>(x));
}
