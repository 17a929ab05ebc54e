#pragma once

// How the save of a project screen ends, the same on each: a failure is logged under
// the screen's prefix and told in a failure toast, the screen staying open for another
// try; a success is told in a success toast, announced, and the screen pops with true.
// A screen closed while its writes ran shows nothing (the failure is still logged).

#include <QString>

#include <exception>
#include <functional>

class QWidget;

namespace client {

class Clock;

struct SaveTexts {
    QString logPrefix;  // before the failure in the debug log
    QString failed;     // before the failure's text in the toast
    QString done;       // the success toast
};

// `page` is null once the screen has closed. `idle` ends the screen's busy state
// (after the failure toast, before the success toast); `announce` runs just before
// the pop. Neither runs for a closed screen.
void endSave(QWidget* page, Clock& clock, const SaveTexts& texts, const std::exception_ptr& failure,
             const std::function<void()>& idle, const std::function<void()>& announce);

}  // namespace client
