/*
 * Builds the card for one fusion entirely in the constructor, from top to bottom: names with
 * badges, facts, target tags and action buttons. Texts and theme colours are read once, so a
 * change of item, language or theme needs a new card. The clicks leave as signals without
 * arguments, and whoever makes the card has to remember which item it belongs to.
 */
#include "ui/pages/fusion/fusion_card.h"

#include "base/l10n/gen/app_l10n.h"
#include "instrument/rpc/common/api_utils.h"
#include "ui/components/elided_label.h"
#include "ui/components/flow_layout.h"
#include "ui/components/glyph_icon.h"
#include "ui/theme/theme_applier.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace client {
namespace {

const QColor kSuccess{0x4C, 0xAF, 0x50};
const QColor kDanger{0xF4, 0x43, 0x36};

// Target keys are data, and a QLabel in its default mode renders text that looks like HTML as rich
// text; plain format shows it letter by letter.
QLabel* plainLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* badge(const QString& letter, const QColor& fill)
{
    QLabel* mark = plainLabel(letter);
    mark->setAlignment(Qt::AlignCenter);
    // The 10 pixel radius below is half of this 20 pixel side, which makes the square a circle;
    // change both together.
    mark->setFixedSize(20, 20);
    mark->setStyleSheet(QStringLiteral("color: white; border-radius: 10px; background: %1; font-weight: bold;")
                            .arg(fill.name()));
    return mark;
}

ElidedLabel* name(const QString& objectName, const QString& text, bool bold)
{
    auto* label = new ElidedLabel;
    label->setObjectName(objectName);
    label->setText(text);
    if (bold) {
        // font() gives a copy here, so the bold version has to be set back on the label.
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

QPushButton* action(const QString& objectName, const QString& text, const QColor& ink)
{
    auto* button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 4px 8px; color: %1; }").arg(ink.name()));
    return button;
}

}  // namespace

FusionCard::FusionCard(const FusionItem& item, QWidget* parent) : QFrame(parent)
{
    using T = l10n::AppL10n;
    const T& t = T::of();
    const app::ThemeData& theme = app::activeTheme();
    setObjectName(QStringLiteral("fusionItemCard"));
    // The object name in the selector keeps the background and the rounding off the labels inside,
    // which a bare QFrame rule would reach, since QLabel is a QFrame too.
    setStyleSheet(QStringLiteral("QFrame#fusionItemCard { background: %1; border-radius: 10px; }").arg(theme.canvas.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 8);
    column->setSpacing(8);

    auto* names = new QHBoxLayout;
    names->addWidget(badge(t.fusionMasterBadge(), theme.primary));
    // Both names carry stretch 1, so the width left over by the fixed badges and the arrow is
    // divided between them.
    names->addWidget(name(QStringLiteral("masterName"), item.masterName, true), 1);
    QLabel* arrow = plainLabel(QString());
    arrow->setPixmap(glyphPixmap(Glyph::chevronRight, 16, theme.mutedText));
    names->addWidget(arrow);
    names->addWidget(badge(t.fusionSlaveBadge(), kSuccess));
    names->addWidget(name(QStringLiteral("slaveName"), item.slaveName, false), 1);
    column->addLayout(names);

    const FusionSaveInitialData& data = item.initialData;
    auto* facts = new QWidget;
    facts->setObjectName(QStringLiteral("facts"));
    auto* factsFlow = new FlowLayout(facts, 12);
    factsFlow->setContentsMargins(0, 0, 0, 0);
    const QString muted = QStringLiteral("color: %1;").arg(theme.mutedText.name());
    for (const QString& fact : {t.fusionDistanceFact(numToStringWithoutTrailingZeros(data.c1C2D)),
                                t.fusionHeightFact(numToStringWithoutTrailingZeros(data.c1C2H)),
                                t.fusionWindowFact(numToStringWithoutTrailingZeros(data.allowAggWindow))}) {
        QLabel* label = plainLabel(fact);
        label->setObjectName(QStringLiteral("fact"));
        label->setStyleSheet(muted);
        factsFlow->addWidget(label);
    }
    column->addWidget(facts);

    auto* targets = new QWidget;
    auto* targetsFlow = new FlowLayout(targets, 6);
    targetsFlow->setContentsMargins(0, 0, 0, 0);
    targetsFlow->addWidget(plainLabel(t.fusionTargetsLabel()));
    for (const QString& key : item.targetKeys) {
        QLabel* tag = plainLabel(key);
        tag->setObjectName(QStringLiteral("targetTag"));
        // One arg() call fills both places of %1, so border and text have the same colour.
        tag->setStyleSheet(QStringLiteral("QLabel { border: 1px solid %1; border-radius: 4px; padding: 1px 6px; color: %1; }")
                               .arg(theme.primary.name()));
        targetsFlow->addWidget(tag);
    }
    column->addWidget(targets);

    auto* actions = new QHBoxLayout;
    // The stretch takes the free width and pushes the buttons to the trailing edge.
    actions->addStretch(1);
    QPushButton* calibrate = action(QStringLiteral("calibrate"), t.fusionCalibrate(), theme.primary);
    QPushButton* edit = action(QStringLiteral("edit"), t.fusionEdit(), theme.primary);
    QPushButton* remove = action(QStringLiteral("delete"), t.deleteAction(), kDanger);
    actions->addWidget(calibrate);
    actions->addWidget(edit);
    actions->addWidget(remove);
    column->addLayout(actions);
    // Signals are joined to signals; the checked flag of clicked is dropped because the card's own
    // signals take no arguments.
    connect(calibrate, &QPushButton::clicked, this, &FusionCard::calibrateClicked);
    connect(edit, &QPushButton::clicked, this, &FusionCard::editClicked);
    connect(remove, &QPushButton::clicked, this, &FusionCard::deleteClicked);
}

}  // namespace client
