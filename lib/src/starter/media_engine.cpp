/*
 * Switches only the numeric category of the process's locale to "C", leaving the others alone.
 */
#include "src/starter/media_engine.h"

#include <clocale>
#include <stdexcept>

namespace shell {

void initMediaEngine()
{
    if (!std::setlocale(LC_NUMERIC, "C"))
        throw std::runtime_error("the C number format cannot be set");
}

}  // namespace shell
