# W2 real arithmetic: 5,000,000 steps in two nested loops.
def main():
    x = 0.0
    for j in range(1, 1001):
        for i in range(1, 5001):
            x = x * 1.000001 + 0.5
    print("%.9g" % x)


main()
