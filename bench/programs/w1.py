# W1 integer loop.
def main():
    s = 0
    for j in range(1, 2001):
        for i in range(1, 5001):
            s = (s + i * 3) % 16381
    print(s)


main()
