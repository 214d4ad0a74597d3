# W4 arrays: 10001 elements (index 0 to 10000), 500 summing passes.
def main():
    a = [0] * 10001
    for i in range(1, 10001):
        a[i] = i % 100
    total = 0
    for p in range(1, 501):
        for i in range(1, 10001):
            total = total + a[i]
    print(total)


main()
