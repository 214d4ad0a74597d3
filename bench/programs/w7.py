# W7 files: write 100,000 lines, read them back, count lines and characters.
def main():
    with open("w7.txt", "w") as f:
        for k in range(1, 101):
            for i in range(1, 1001):
                f.write("abcdefghijklmnopqrst\n")
    lines = 0
    chars = 0
    with open("w7.txt") as f:
        for line in f:
            lines = lines + 1
            chars = chars + len(line.rstrip("\n"))
    print(lines)
    print(chars)


main()
