// W7 files: write 100,000 lines, read them back, count lines and characters.
#include <cstdio>
#include <fstream>
#include <string>

int main() {
    {
        std::ofstream out("w7.txt");
        for (int k = 1; k <= 100; ++k) {
            for (int i = 1; i <= 1000; ++i) out << "abcdefghijklmnopqrst" << '\n';
        }
    }
    long lines = 0, chars = 0;
    std::ifstream in("w7.txt");
    std::string line;
    while (std::getline(in, line)) {
        lines = lines + 1;
        chars = chars + static_cast<long>(line.size());
    }
    std::printf("%ld\n%ld\n", lines, chars);
}
