/*
 * Lays out one target as a card: role tags and id in the header, then info tags, cruise line,
 * initialization time and a row of text buttons. The base class holds the target and supplies the
 * column and the helpers, while this constructor fixes the order and the wording.
 */
#include "ui/target_manager/m9/m9_target_card.h"

#include "base/l10n/gen/app_l10n.h"
#include "view_models/m9_target_list_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace client {
namespace {

// `ink` goes into the style sheet as it is, so a hex colour and a `palette(...)` role both work.
QPushButton* smallTextButton(const QString& text, const QString& ink, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 2px 6px; }").arg(ink));
    return button;
}

}  // namespace

M9TargetCard::M9TargetCard(Target target, bool selected, qint64 nowMs, Actions actions, QWidget* parent)
    : TargetCard(QStringLiteral("m9"), std::move(target), selected, std::move(actions), parent)
{
    const auto& t = l10n::AppL10n::of();
    // The parameter has been moved into the base by now, so the base's target is the one to read.
    const Target& shown = this->target();

    auto* header = new QHBoxLayout;
    if (shown.basePoint)
        addHeaderTag(header, t.m7mReferencePoint(), kBrand, QStringLiteral("rgba(22,119,255,36)"));
    if (shown.selfAdaption)
        addHeaderTag(header, t.m7mAdaptive(), kSuccess, QStringLiteral("rgba(56,158,13,36)"));
    QLabel* id = makeId(shown.targetId);
    // Two lines at most: the label wraps and its height is capped.
    id->setWordWrap(true);
    // Measured once, at construction: a line spacing of 17 px caps the label at 34 px.
    id->setMaximumHeight(2 * id->fontMetrics().lineSpacing());
    header->addWidget(id, 1);
    column()->addLayout(header);

    addInfoTags();
    addCruiseLine(m9::cruiseLine(shown));
    addInitialization(nowMs);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const QString brand = QStringLiteral("palette(highlight)");
    // The label names what a tap will do, so a reference point offers to unset itself.
    auto* reference = smallTextButton(shown.basePoint ? t.m7mUnsetRefPoint() : t.m7mSetRefPoint(), brand, this);
    auto* setting = smallTextButton(t.m7mSetting(), brand, this);
    auto* remove = smallTextButton(t.m7mDelete(), QStringLiteral("#e5484d"), this);
    for (QPushButton* b : {reference, setting, remove})
        buttons->addWidget(b);
    column()->addLayout(buttons);
    takeButtons(reference, setting, remove);
    addBadge();
}

}  // namespace client
