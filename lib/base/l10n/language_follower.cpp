/*
 * Reruns a callback on language changes by means of a small child object that overrides event().
 */
#include "base/l10n/language_follower.h"

#include <QEvent>

namespace l10n {
namespace {

class LanguageFollower final : public QObject {
public:
    LanguageFollower(QObject* target, std::function<void()> apply) : QObject(target), _apply(std::move(apply)) {}

    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange)
            _apply();
        return QObject::event(event);
    }

private:
    std::function<void()> _apply;
};

}  // namespace

void followLanguage(QObject* target, std::function<void()> apply)
{
    // Has to run before the std::move below, since calling a moved-from std::function may throw.
    apply();
    onLanguageChange(target, std::move(apply));
}

void onLanguageChange(QObject* target, std::function<void()> apply)
{
    new LanguageFollower(target, std::move(apply));
}

}  // namespace l10n
