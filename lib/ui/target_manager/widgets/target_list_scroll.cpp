/*
 * Scrolls a target list to its end by animating the value of its vertical bar, and can put that
 * off, together with selecting a target, to a callback scheduled on the clock.
 */
#include "ui/target_manager/widgets/target_list_scroll.h"

#include "base/clock.h"
#include "state/target_bloc.h"

#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>

namespace client {

void scrollToEndSmoothly(QScrollArea* list, const QString& animationName, int durationMs)
{
    QScrollBar* bar = list->verticalScrollBar();
    auto* animation = new QPropertyAnimation(bar, "value", list);
    animation->setObjectName(animationName);
    animation->setDuration(durationMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(bar->value());
    // The end is read once, so the list must already be laid out with the new card.
    animation->setEndValue(bar->maximum());
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void revealCreatedLater(Clock& clock, QScrollArea* list, const QString& animationName, int durationMs,
                        QPointer<TargetBloc> holder, std::optional<QString> id)
{
    clock.schedule(0, list, [list, animationName, durationMs, holder, id] {
        if (list->isVisible())
            scrollToEndSmoothly(list, animationName, durationMs);
        // Selecting does not depend on the list being visible: a hidden list skips only the
        // scroll.
        if (id && holder)
            holder->add(TargetSelected{*id});
    });
}

}  // namespace client
