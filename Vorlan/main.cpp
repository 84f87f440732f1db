// The entry: chooses the run mode from the command line (filled in with the run modes).
int main() { return 0; }
