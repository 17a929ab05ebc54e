/*
 * Builds one card from a single list row, from top to bottom: the id with its role tags, the tag
 * line, the initialisation line and the buttons. Every choice is made while the constructor runs,
 * so a changed row needs a new card. The reference, setting and delete buttons are handed to the
 * base class together, while the initialisation button is wired here, because a target that is
 * being initialised has none.
 */
#include "ui/target_manager/t8l/t8l_target_card.h"

#include "base/clock.h"
#include "base/l10n/gen/app_l10n.h"
#include "ui/components/flow_layout.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/spinner.h"
#include "ui/target_manager/widgets/plain_label.h"
#include "view_models/target_card_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace client {
namespace {

constexpr int kRingSide = 12;
constexpr int kTagGap = 10;
constexpr qreal kSucceededPointSize = 12;
const QString kAmber = QStringLiteral("#faad14");
const QString kDanger = QStringLiteral("#e5484d");

QPushButton* smallButton(const QString& text, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

// The base is built before the members, so it receives `actions` while onInitialize is still in
// it; only after that is the callback moved out into the card's own field.
T8LTargetCard::T8LTargetCard(const TargetListRow& row, Clock& clock, Actions actions, QWidget* parent)
    : TargetCard(QStringLiteral("t8l"), *row.target, row.selected, actions, parent),
      _onInitialize(std::move(actions.onInitialize))
{
    const auto& t = l10n::AppL10n::of();
    const Target& shown = target();

    auto* header = new QHBoxLayout;
    header->addWidget(makeId(t.m7mId(shown.targetId)), 1);
    if (shown.basePoint)
        addHeaderTag(header, t.m7mReferencePoint(), kBrand, QStringLiteral("rgba(22,119,255,36)"));
    if (shown.selfAdaption)
        addHeaderTag(header, t.m7mAdaptive(), kSuccess, QStringLiteral("rgba(56,158,13,36)"));
    column()->addLayout(header);

    auto* tagRow = new QWidget(this);
    auto* tags = new FlowLayout(tagRow, kTagGap);
    for (const QString& text : targetTagLine(shown)) {
        auto* label = plainLabel(text, tagRow);
        label->setStyleSheet(QStringLiteral("color: palette(dark);"));
        tags->addWidget(label);
        noteTag(text);
    }
    column()->addWidget(tagRow);

    addInitialization(clock.nowMs());

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* reference = smallButton(shown.basePoint ? t.m7mUnsetRefPoint() : t.m7mSetRefPoint(), "t8lReference", this);
    auto* setting = smallButton(t.m7mSetting(), "t8lSetting", this);
    auto* remove = smallButton(t.m7mDelete(), "t8lDelete", this);
    remove->setStyleSheet(QStringLiteral("color: %1;").arg(kDanger));
    buttons->addWidget(reference);
    buttons->addWidget(setting);
    buttons->addWidget(_buildInitialization(row, clock));
    buttons->addWidget(remove);
    column()->addLayout(buttons);
    takeButtons(reference, setting, remove);
    // _buildInitialization must have run by now: it leaves _initialize null for a row that is
    // initialising, and then there is nothing to connect. The handler captures only the card and
    // asks for its target at the click, so it does not depend on `row`, which is a reference.
    if (_initialize) {
        connect(_initialize, &QPushButton::clicked, this, [this] {
            if (_onInitialize)
                _onInitialize(target());
        });
    }
    addBadge();
}

// Returns the one widget that goes between the setting and delete buttons and sets exactly one of
// _initializing and _initialize, which is what the two accessors rely on.
QWidget* T8LTargetCard::_buildInitialization(const TargetListRow& row, Clock& clock)
{
    const auto& t = l10n::AppL10n::of();
    if (row.progress == InitProgress::initializing) {
        auto* busy = new QWidget(this);
        busy->setObjectName(QStringLiteral("t8lInitializing"));
        auto* line = new QHBoxLayout(busy);
        line->setContentsMargins(8, 0, 8, 0);
        line->setSpacing(4);
        line->addWidget(new Spinner(kRingSide, QColor(kSuccess), 2, &clock, busy));
        _initializing = plainLabel(t.t8lInitializing(), busy);
        _initializing->setStyleSheet(QStringLiteral("color: %1;").arg(kSuccess));
        line->addWidget(_initializing);
        return busy;
    }
    // These values stand for a row that matches no case below. A failure changes text and colour,
    // while the two initialised cases change only the text and stay green.
    QString label = t.m7mInitialization();
    QString ink = kSuccess;
    if (row.progress == InitProgress::failed) {
        label = t.t8lInitFailed();
        ink = kAmber;
    } else if (row.progress == InitProgress::initializedThisRun) {
        label = t.t8lInitSucceeded();
    } else if (row.progress == InitProgress::initializedEarlier) {
        label = t.t8lInitialized();
    }
    _initialize = smallButton(label, "t8lInitialize", this);
    _initialize->setStyleSheet(QStringLiteral("color: %1;").arg(ink));
    // The size follows its own flag and not `progress`, so it combines with whichever text and
    // colour were chosen above. The style sheet sets only the colour, so the font still applies.
    if (row.succeededThisRun) {
        QFont font = _initialize->font();
        font.setPointSizeF(kSucceededPointSize);
        _initialize->setFont(font);
    }
    return _initialize;
}

}  // namespace client
