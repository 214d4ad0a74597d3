# W3 strings.
def main():
    n = 0
    for k in range(1, 11):
        s = ""
        for i in range(1, 2001):
            s = s + chr(65 + i % 26)
    for j in range(1, 100001):
        a = s[:j % 16 + 1]
        b = s[j % 1990:j % 1990 + 5]
        n = n + len(a) + ord(b[0])
    print(n)


main()
