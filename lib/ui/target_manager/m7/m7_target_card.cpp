/*
 * Fills the card once, in the constructor, with texts from the language current at that moment.
 * The header and the button row are laid out here and go straight into the base class's column,
 * while the parts between them come from base class helpers. The three buttons are handed back to
 * the base class, which also holds the target and the actions.
 */
#include "ui/target_manager/m7/m7_target_card.h"

#include "base/l10n/gen/app_l10n.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace client {
namespace {

// "Path: p", then "Transfer point: a->b" when the target has transition points, else
// "Point: q"; empty without a path.
QStringList m7CruiseLine(const Target& target)
{
    if (!target.cruisingPath)
        return {};
    const auto& t = l10n::AppL10n::of();
    QStringList parts{t.m7mPath(QString::number(*target.cruisingPath))};
    const auto& relation = target.transitionRelation;
    // A relation {3, 5} gives a = "3" and b = "5"; {3} alone gives an empty b. A relation that is
    // set but empty falls through to the single point.
    if (relation && !relation->empty()) {
        const QString a = QString::number((*relation)[0]);
        const QString b = relation->size() > 1 ? QString::number((*relation)[1]) : QString();
        parts << t.m7mTransferPoint(a, b);
    } else if (target.cruisingPoint) {
        parts << t.m7mPoint(QString::number(*target.cruisingPoint));
    }
    return parts;
}

}  // namespace

M7TargetCard::M7TargetCard(Target target, bool selected, qint64 nowMs, Actions actions, QWidget* parent)
    : TargetCard(QStringLiteral("m7"), std::move(target), selected, std::move(actions), parent)
{
    const auto& t = l10n::AppL10n::of();
    // The parameter was moved into the base class and must not be read any more; the stored target
    // is used instead.
    const Target& shown = this->target();

    auto* header = new QHBoxLayout;
    // The stretch gives the id the spare width, so tags added later sit at the right end.
    header->addWidget(makeId(t.m7mId(shown.targetId)), 1);
    if (shown.role == QLatin1String("RP"))
        addHeaderTag(header, t.m7mReferencePoint(), kBrand, QStringLiteral("rgba(22,119,255,36)"));
    if (shown.role == QLatin1String("CP"))
        addHeaderTag(header, t.m7mControlPoint(), QStringLiteral("#6F42C1"), QStringLiteral("rgba(111,66,193,36)"));
    if (shown.selfAdaption)
        addHeaderTag(header, t.m7mAdaptive(), kSuccess, QStringLiteral("rgba(56,158,13,36)"));
    column()->addLayout(header);

    addInfoTags();
    addCruiseLine(m7CruiseLine(shown));
    addInitialization(nowMs);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // The label names the change a press offers, not the present state.
    auto* reference = new QPushButton(shown.basePoint ? t.m7mUnsetRefPoint() : t.m7mSetRefPoint(), this);
    auto* setting = new QPushButton(t.m7mSetting(), this);
    auto* remove = new QPushButton(t.m7mDelete(), this);
    remove->setStyleSheet(QStringLiteral("color: #e5484d;"));
    for (QPushButton* b : {reference, setting, remove})
        buttons->addWidget(b);
    column()->addLayout(buttons);
    takeButtons(reference, setting, remove);
    addBadge();
}

}  // namespace client
