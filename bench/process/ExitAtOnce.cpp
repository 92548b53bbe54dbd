// The cheapest program to start: what remains of a launch is the launcher's own cost.
int main() { return 0; }
