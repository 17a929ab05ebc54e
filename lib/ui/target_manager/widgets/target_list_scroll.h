#pragma once

// What the target lists do after "Add": they scroll to their end, where the new card
// shows, and the new target is selected.

#include <QPointer>
#include <QString>

#include <optional>

class QScrollArea;

namespace client {

class Clock;
class TargetBloc;

// Scrolls `list` to its end in `durationMs`, easing out, through an animation named
// `animationName` that deletes itself.
void scrollToEndSmoothly(QScrollArea* list, const QString& animationName, int durationMs);

// After the next frame, when `list` shows what the editor saved: scrolls it to its
// end (as above) while it is shown, and selects `id`, if any, while the holder lives.
// Nothing happens once `list` is gone.
void revealCreatedLater(Clock& clock, QScrollArea* list, const QString& animationName, int durationMs,
                        QPointer<TargetBloc> holder, std::optional<QString> id);

}  // namespace client
