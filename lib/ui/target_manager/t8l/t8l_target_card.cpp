#include "ui/target_manager/t8l/t8l_target_card.h"

#include "base/clock.h"
#include "base/l10n/gen/app_l10n.h"
#include "ui/components/flow_layout.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/spinner.h"
#include "view_models/target_card_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace client {
namespace {

constexpr int kBadgeSide = 20;
constexpr int kRingSide = 12;
constexpr int kTagGap = 10;
constexpr qreal kSucceededPointSize = 12;
const QString kBrand = QStringLiteral("#1677ff");
const QString kSuccess = QStringLiteral("#389e0d");
const QString kAmber = QStringLiteral("#faad14");
const QString kDanger = QStringLiteral("#e5484d");

QLabel* plain(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* roleTag(const QString& text, const QString& ink, const QString& fill, QWidget* parent)
{
    auto* label = plain(text, parent);
    label->setObjectName(QStringLiteral("t8lCardTag"));
    label->setStyleSheet(QStringLiteral("color: %1; background: %2; border: 1px solid %1; border-radius: 4px;"
                                        " padding: 1px 6px;")
                             .arg(ink, fill));
    return label;
}

QPushButton* smallButton(const QString& text, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

T8LTargetCard::T8LTargetCard(const TargetListRow& row, Clock& clock, Actions actions, QWidget* parent)
    : QFrame(parent), _target(*row.target), _selected(row.selected), _actions(std::move(actions))
{
    const auto& t = l10n::AppL10n::of();
    setObjectName(QStringLiteral("t8lTargetCard"));
    setStyleSheet(QStringLiteral("#t8lTargetCard { background: palette(base); border-radius: 8px; border: %1; }")
                      .arg(_selected ? QStringLiteral("2px solid ") + kBrand : QStringLiteral("1px solid palette(mid)")));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);

    auto* header = new QHBoxLayout;
    _id = plain(t.m7mId(_target.targetId), this);
    _id->setObjectName(QStringLiteral("t8lCardId"));
    QFont bold = _id->font();
    bold.setBold(true);
    _id->setFont(bold);
    _id->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(_id, 1);
    if (_target.basePoint) {
        header->addWidget(roleTag(t.m7mReferencePoint(), kBrand, QStringLiteral("rgba(22,119,255,36)"), this));
        _tags << t.m7mReferencePoint();
    }
    if (_target.selfAdaption) {
        header->addWidget(roleTag(t.m7mAdaptive(), kSuccess, QStringLiteral("rgba(56,158,13,36)"), this));
        _tags << t.m7mAdaptive();
    }
    column->addLayout(header);

    auto* tagRow = new QWidget(this);
    auto* tags = new FlowLayout(tagRow, kTagGap);
    for (const QString& text : targetTagLine(_target)) {
        auto* label = plain(text, tagRow);
        label->setStyleSheet(QStringLiteral("color: palette(dark);"));
        tags->addWidget(label);
        _tags << text;
    }
    column->addWidget(tagRow);

    if (_target.initTs > 0) {
        auto* box = new QWidget(this);
        box->setObjectName(QStringLiteral("t8lCardInit"));
        box->setStyleSheet(QStringLiteral("#t8lCardInit { background: rgba(56,158,13,36); border-radius: 4px; }"));
        auto* line = new QHBoxLayout(box);
        line->setContentsMargins(6, 3, 6, 3);
        auto* icon = new QLabel(box);
        icon->setPixmap(glyphPixmap(Glyph::check, 14, QColor(kSuccess)));
        line->addWidget(icon);
        _init = plain(lastInitializationText(clock.nowMs(), _target.initTs), box);
        _init->setStyleSheet(QStringLiteral("color: %1;").arg(kSuccess));
        line->addWidget(_init, 1);
        column->addWidget(box);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    _reference = smallButton(_target.basePoint ? t.m7mUnsetRefPoint() : t.m7mSetRefPoint(), "t8lReference", this);
    _setting = smallButton(t.m7mSetting(), "t8lSetting", this);
    _delete = smallButton(t.m7mDelete(), "t8lDelete", this);
    _delete->setStyleSheet(QStringLiteral("color: %1;").arg(kDanger));
    buttons->addWidget(_reference);
    buttons->addWidget(_setting);
    buttons->addWidget(_buildInitialization(row, clock));
    buttons->addWidget(_delete);
    column->addLayout(buttons);
    auto forward = [this](QPushButton* button, std::function<void(const Target&)> T8LTargetCard::Actions::*action) {
        connect(button, &QPushButton::clicked, this, [this, action] {
            if (_actions.*action)
                (_actions.*action)(_target);
        });
    };
    forward(_reference, &Actions::onReferencePoint);
    forward(_setting, &Actions::onSetting);
    forward(_delete, &Actions::onDelete);
    if (_initialize)
        forward(_initialize, &Actions::onInitialize);

    if (_selected) {
        _badge = new QLabel(this);
        _badge->setObjectName(QStringLiteral("t8lCardBadge"));
        _badge->setFixedSize(kBadgeSide, kBadgeSide);
        _badge->setAlignment(Qt::AlignCenter);
        _badge->setPixmap(glyphPixmap(Glyph::check, 12, Qt::white));
        _badge->setStyleSheet(QStringLiteral("background: %1; border-top-right-radius: 8px;").arg(kBrand));
    }
}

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
        _initializing = plain(t.t8lInitializing(), busy);
        _initializing->setStyleSheet(QStringLiteral("color: %1;").arg(kSuccess));
        line->addWidget(_initializing);
        return busy;
    }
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
    if (row.succeededThisRun) {
        QFont font = _initialize->font();
        font.setPointSizeF(kSucceededPointSize);
        _initialize->setFont(font);
    }
    return _initialize;
}

QString T8LTargetCard::idText() const
{
    return _id->text();
}

QString T8LTargetCard::initializationText() const
{
    return _init ? _init->text() : QString();
}

void T8LTargetCard::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _actions.onTap)
        _actions.onTap(_target);
}

void T8LTargetCard::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    if (_badge) {
        _badge->move(width() - kBadgeSide, 0);
        _badge->raise();
    }
}

}  // namespace client
