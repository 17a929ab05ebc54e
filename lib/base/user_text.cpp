#include "base/user_text.h"

#include "base/l10n/gen/app_l10n.h"

namespace client {

QString userText(const std::exception& failure)
{
    if (const auto* own = dynamic_cast<const UserFacingError*>(&failure))
        return own->userText();
    const QString text = QString::fromUtf8(failure.what()).trimmed();
    return text.isEmpty() ? l10n::AppL10n::of().unknownFailure() : text;
}

QString userText(const std::exception_ptr& failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return userText(e);
    } catch (...) {
    }
    return l10n::AppL10n::of().unknownFailure();
}

}  // namespace client
