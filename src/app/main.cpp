#include <cstdio>

int main() {
  std::puts("bubblewake");
  return 0;
}
