// A library of the host's that calls a function from a static destructor, as one that owns a sender would.

namespace {

struct at_unload {
    ~at_unload() {
        if (function) function();
    }

    void (*function)() = nullptr;
} last_words;

}  // namespace

extern "C" void call_at_unload(void (*function)()) {
    last_words.function = function;
}
