/* The public header as a C99 application sees it. */

#include "zem/zem.h"

const char* version_from_c(void) {
    return ZEMlib_version();
}
