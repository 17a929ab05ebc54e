/*
 * A label that shows its fallback version at once and replaces it when the asynchronous read
 * delivers. Both the delivery and a language change go through _show, which formats whatever
 * _version holds.
 */
#include "ui/about/version_shower.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "ui/about/package_info.h"

#include <QEvent>

namespace app {

VersionShower::VersionShower(client::Clock& clock, QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("versionShower"));
    setTextFormat(Qt::PlainText);
    _show();
    // The label is the owner of the read as well as of the launch, since the callback writes to
    // its members.
    client::launch(this, readPackageVersion(clock, this), QStringLiteral("read the package version"), [this](QString version) {
        _version = std::move(version);
        _show();
    });
}

void VersionShower::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _show();
    QLabel::changeEvent(event);
}

void VersionShower::_show()
{
    setText(l10n::AppL10n::of().versionShower(_version));
}

}  // namespace app
