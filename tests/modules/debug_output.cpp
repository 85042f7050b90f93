// A debug-output library that prints what it is handed, for lines whose arguments are a text and a number.

#include <cstdarg>
#include <cstdio>

extern "C" void debug_api_output(const wchar_t* tag, const wchar_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const char* text = va_arg(arguments, const char*);
    const int number = va_arg(arguments, int);
    va_end(arguments);
    std::printf("%ls|%ls|%s|%d\n", tag, format, text, number);
}
