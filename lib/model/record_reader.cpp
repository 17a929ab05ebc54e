/*
 * Implements the shared helpers that read loose JSON values as reals or text.
 */
#include "model/record_reader.h"

namespace client::record {

double real(const Json& object, std::string_view key)
{
    return json::read<double>(object, key);
}

QString textForm(const Json& value)
{
    // Dumping a string would add quotes.
    if (value.is_string())
        return qs(value.get_ref<const std::string&>());
    return json::dumpString(value);
}

}  // namespace client::record
