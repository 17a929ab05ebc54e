#pragma once

// How the save of a project screen ends, the same on each: a failure is logged under
// the screen's prefix and told in a failure toast, the screen staying open for another
// try; a success is told in a success toast, announced, and the screen pops with true.
// A screen closed while its writes ran shows nothing (the failure is still logged).
// The attributes a screen saves go in one server-scope write.

#include "base/json.h"
#include "base/user_text.h"
#include "cloud/model/entity_id.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <stdexcept>

class QWidget;

namespace cloud {
class ThingsboardClient;
}

namespace client {

class Clock;

// A failure of ours whose text the toast shows as it is.
class SaveFailure final : public std::runtime_error, public UserFacingError {
public:
    explicit SaveFailure(const QString& text) : std::runtime_error(text.toStdString()), _text(text) {}
    [[nodiscard]] QString userText() const override { return _text; }

private:
    QString _text;
};

struct SaveTexts {
    QString logPrefix;  // before the failure in the debug log
    QString failed;     // before the failure's text in the toast
    QString done;       // the success toast
};

// `page` is null once the screen has closed. `idle` ends the screen's busy state
// (after the failure toast, before the success toast); `announce` runs just before
// the pop. Neither runs for a closed screen.
// Writes `attributes` of `entity` in the server scope; a refusal throws SaveFailure(refused).
[[nodiscard]] QCoro::Task<> saveServerAttributes(cloud::ThingsboardClient& cloud, cloud::EntityId entity,
                                                 Json attributes, QString refused);

void endSave(QWidget* page, Clock& clock, const SaveTexts& texts, const std::exception_ptr& failure,
             const std::function<void()>& idle, const std::function<void()>& announce);

}  // namespace client
