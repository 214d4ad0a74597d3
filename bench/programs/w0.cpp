// W0 start-up: an empty program.
int main() { return 0; }
