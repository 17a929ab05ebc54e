#include "wydata.h"

extern "C" int wydata_interface_version(void)
{
    return 1;
}
