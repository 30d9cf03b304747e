// A library that loads but exports no entry point.
extern "C" int murmel_not_the_entry() {
  return 0;
}
