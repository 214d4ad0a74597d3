# W5 printing: 1 to 200000, one a line.
def main():
    for i in range(1, 200001):
        print(i)


main()
