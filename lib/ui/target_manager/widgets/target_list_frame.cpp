/*
 * Builds the shell of a scrolling target list. One content widget carries one column; the search
 * field and the card layout are appended to it in the order of the calls, so that order is the
 * order on screen.
 */
#include "ui/target_manager/widgets/target_list_frame.h"

#include "base/l10n/gen/app_l10n.h"
#include "base/l10n/language_follower.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace client {

QVBoxLayout* setUpTargetList(QScrollArea* list, const QString& name, QWidget*& content)
{
    list->setObjectName(name);
    list->setWidgetResizable(true);
    list->setFrameShape(QFrame::NoFrame);
    content = new QWidget(list);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 8, 12, 12);
    column->setSpacing(10);
    return column;
}

QLineEdit* addTargetSearch(QVBoxLayout* column, QWidget* content, const QString& name)
{
    auto* search = new QLineEdit(content);
    search->setObjectName(name);
    l10n::liveText(search, &QLineEdit::setPlaceholderText, &l10n::AppL10n::m7mSearchHint);
    search->setClearButtonEnabled(true);
    column->addWidget(search);
    return search;
}

QVBoxLayout* addCardColumn(QVBoxLayout* column)
{
    auto* cards = new QVBoxLayout;
    cards->setSpacing(10);
    column->addLayout(cards);
    // The stretch takes up spare height, so a few cards stay together at the top instead of
    // spreading over the list.
    column->addStretch(1);
    return cards;
}

}  // namespace client
