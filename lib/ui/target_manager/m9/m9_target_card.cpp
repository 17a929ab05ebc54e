#include "ui/target_manager/m9/m9_target_card.h"

#include "base/l10n/gen/app_l10n.h"
#include "ui/components/flow_layout.h"
#include "ui/components/glyph_icon.h"
#include "view_models/m9_target_list_rules.h"
#include "view_models/target_card_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace client {
namespace {

constexpr int kBadgeSide = 20;
const QString kBrand = QStringLiteral("#1677ff");

QLabel* plain(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* tag(const QString& text, const QString& ink, const QString& fill, QWidget* parent)
{
    auto* label = plain(text, parent);
    label->setObjectName(QStringLiteral("m9CardTag"));
    label->setStyleSheet(QStringLiteral("color: %1; background: %2; border: 1px solid %1; border-radius: 4px;"
                                        " padding: 1px 6px;")
                             .arg(ink, fill));
    return label;
}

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
    : QFrame(parent), _target(std::move(target)), _selected(selected), _actions(std::move(actions))
{
    const auto& t = l10n::AppL10n::of();
    setObjectName(QStringLiteral("m9TargetCard"));
    setStyleSheet(QStringLiteral("#m9TargetCard { background: palette(base); border-radius: 8px; border: %1; }")
                      .arg(_selected ? QStringLiteral("2px solid ") + kBrand : QStringLiteral("1px solid palette(mid)")));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);

    auto* header = new QHBoxLayout;
    auto addHeaderTag = [&](const QString& text, const QString& ink, const QString& fill) {
        header->addWidget(tag(text, ink, fill, this));
        _tags << text;
    };
    if (_target.basePoint)
        addHeaderTag(t.m7mReferencePoint(), kBrand, QStringLiteral("rgba(22,119,255,36)"));
    if (_target.selfAdaption)
        addHeaderTag(t.m7mAdaptive(), QStringLiteral("#389e0d"), QStringLiteral("rgba(56,158,13,36)"));
    _id = plain(_target.targetId, this);
    _id->setObjectName(QStringLiteral("m9CardId"));
    QFont bold = _id->font();
    bold.setBold(true);
    _id->setFont(bold);
    // Two lines at most: the label wraps and its height is capped.
    _id->setWordWrap(true);
    _id->setMaximumHeight(2 * _id->fontMetrics().lineSpacing());
    _id->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(_id, 1);
    column->addLayout(header);

    auto* infoRow = new QWidget(this);
    auto* info = new FlowLayout(infoRow, 6);
    for (const QString& text : targetTagLine(_target)) {
        info->addWidget(tag(text, QStringLiteral("palette(dark)"), QStringLiteral("palette(midlight)"), infoRow));
        _tags << text;
    }
    column->addWidget(infoRow);

    _cruise = m9::cruiseLine(_target);
    if (!_cruise.isEmpty()) {
        auto* line = plain(_cruise.join(QStringLiteral("  ")), this);
        line->setObjectName(QStringLiteral("m9CardCruise"));
        column->addWidget(line);
    }

    if (_target.initTs > 0) {
        auto* box = new QWidget(this);
        box->setObjectName(QStringLiteral("m9CardInit"));
        box->setStyleSheet(QStringLiteral("#m9CardInit { background: rgba(56,158,13,36); border-radius: 4px; }"));
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(6, 3, 6, 3);
        auto* icon = new QLabel(box);
        icon->setPixmap(glyphPixmap(Glyph::check, 14, QColor(0x38, 0x9e, 0x0d)));
        row->addWidget(icon);
        _init = plain(lastInitializationText(nowMs, _target.initTs), box);
        _init->setStyleSheet(QStringLiteral("color: #389e0d;"));
        row->addWidget(_init, 1);
        column->addWidget(box);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const QString brand = QStringLiteral("palette(highlight)");
    _reference = smallTextButton(_target.basePoint ? t.m7mUnsetRefPoint() : t.m7mSetRefPoint(), brand, this);
    _setting = smallTextButton(t.m7mSetting(), brand, this);
    _delete = smallTextButton(t.m7mDelete(), QStringLiteral("#e5484d"), this);
    for (QPushButton* b : {_reference, _setting, _delete})
        buttons->addWidget(b);
    column->addLayout(buttons);
    connect(_reference, &QPushButton::clicked, this, [this] {
        if (_actions.onReferencePoint)
            _actions.onReferencePoint(_target);
    });
    connect(_setting, &QPushButton::clicked, this, [this] {
        if (_actions.onSetting)
            _actions.onSetting(_target);
    });
    connect(_delete, &QPushButton::clicked, this, [this] {
        if (_actions.onDelete)
            _actions.onDelete(_target);
    });

    if (_selected) {
        _badge = new QLabel(this);
        _badge->setObjectName(QStringLiteral("m9CardBadge"));
        _badge->setFixedSize(kBadgeSide, kBadgeSide);
        _badge->setAlignment(Qt::AlignCenter);
        _badge->setPixmap(glyphPixmap(Glyph::check, 12, Qt::white));
        _badge->setStyleSheet(QStringLiteral("background: %1; border-top-right-radius: 8px;").arg(kBrand));
    }
}

QString M9TargetCard::idText() const
{
    return _id->text();
}

QString M9TargetCard::initializationText() const
{
    return _init ? _init->text() : QString();
}

void M9TargetCard::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _actions.onTap)
        _actions.onTap(_target);
}

void M9TargetCard::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    if (_badge) {
        _badge->move(width() - kBadgeSide, 0);
        _badge->raise();
    }
}

}  // namespace client
