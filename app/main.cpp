#include <cstdio>

int main() {
    std::puts("varnokquiz: the program is not built yet");
    return 0;
}
