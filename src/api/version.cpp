// The version text, which is the same on every system: applications compare it.

#include "zem/zem.h"

const char* ZEMlib_version() {
    return "ZEM SDK WIN64 09:01:29 May 18 2017 2.5.0.4";
}
