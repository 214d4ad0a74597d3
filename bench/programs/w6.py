# W6 calls: the procedure returns the parameter it writes back.
def add_into(a, b):
    c = a + b
    a = c
    return a


def main():
    total = 0
    for j in range(1, 1001):
        x = 0
        for i in range(1, 1001):
            x = add_into(x, 3)
        total = total + x
    print(total)


main()
