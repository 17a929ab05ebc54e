#include "cloud/model/enum_names.h"

namespace cloud {

std::size_t indexOfName(const QString& text, const char* const* names, std::size_t count)
{
    const QString wanted = text.toUpper();
    for (std::size_t i = 0; i < count; ++i) {
        if (QString::fromLatin1(names[i]).toUpper() == wanted)
            return i;
    }
    throw client::JsonError("No element");
}

}  // namespace cloud
