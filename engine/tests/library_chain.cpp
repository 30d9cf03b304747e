// Three small libraries for the load-order test: leaf needs nothing of ours, middle needs leaf, top needs
// middle and leaf. Which one a file becomes is chosen by the definition it is compiled with.
#if defined(CHAIN_LEAF)
extern "C" int chain_leaf() {
  return 1;
}
#elif defined(CHAIN_MIDDLE)
extern "C" int chain_leaf();
extern "C" int chain_middle() {
  return chain_leaf() + 1;
}
#else
extern "C" int chain_leaf();
extern "C" int chain_middle();
extern "C" int chain_top() {
  return chain_middle() + chain_leaf();
}
#endif
