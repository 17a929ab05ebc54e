#include "base/user_text.h"

#include "base/l10n/gen/app_l10n.h"
#include "base/redact.h"

#include <QRegularExpression>

namespace client {

QString userText(const std::exception& failure)
{
    // A failure text may echo what was sent (a relay error quoting the request):
    // it is masked as the log is before any screen shows it.
    if (const auto* own = dynamic_cast<const UserFacingError*>(&failure))
        return redactedText(own->userText());
    const QString text = QString::fromUtf8(failure.what()).trimmed();
    return text.isEmpty() ? l10n::AppL10n::of().unknownFailure() : redactedText(text);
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

QString failureText(const QString& fixed, const std::exception& failure)
{
    // A frame line ("#0 name (module+0x..)") and all after it are the stack.
    static const QRegularExpression frame(QStringLiteral("(^|\\n)\\s*#\\d+\\s"));
    QString text = userText(failure);
    const QRegularExpressionMatch found = frame.match(text);
    if (found.hasMatch())
        text.truncate(found.capturedStart());
    text = text.trimmed();
    return text.isEmpty() ? fixed : fixed + QStringLiteral(": ") + text;
}

}  // namespace client
