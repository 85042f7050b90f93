// Diagnostic lines. The library formats none: it hands them to an optional debug-output library.
#pragma once

#include <type_traits>

namespace Vellumcore::ZEM {

using log_function = void (*)(const wchar_t* tag, const wchar_t* format, ...);

constexpr const wchar_t* log_tag_receive = L"ZEMR";
constexpr const wchar_t* log_tag_send = L"ZEMS";
constexpr const wchar_t* log_tag_plugins = L"ZEMP";

// The export "debug_api_output" of Pelorvane.Debug.x64, or else a function that does nothing. The first call looks
// for it, once, beside the application and in the system's folders.
log_function log_sink();

// Formats follow the Windows convention on every system: %S and %hs take a char string, and %Iu a size_t. They
// must never reach a C library's wide printf, where these mean something else.
template <class... Arguments>
void log_line(const wchar_t* tag, const wchar_t* format, Arguments... arguments) {
    static_assert((std::is_scalar_v<Arguments> && ...));
    log_sink()(tag, format, arguments...);
}

}  // namespace Vellumcore::ZEM
