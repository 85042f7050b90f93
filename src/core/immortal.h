// Process-wide state that is never destroyed.
#pragma once

#include <new>

namespace Vellumcore::ZEM {

// The one T of the process, made on first use. A host may exit while the library's threads run, so nothing that they
// can reach has a static destructor. A Tag tells apart several objects of one type.
template <class T, class Tag = T>
T& immortal() {
    alignas(T) static unsigned char storage[sizeof(T)];
    static T* const object = ::new (storage) T();
    return *object;
}

}  // namespace Vellumcore::ZEM
