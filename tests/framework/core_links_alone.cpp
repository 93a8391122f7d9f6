// Built from the whole of the layer's core and nothing else: that it links at all is the check.
int main() {
  return 0;
}
