// A library that loads, and has none of the functions that ZEM looks for.

extern "C" void something_else() {}
