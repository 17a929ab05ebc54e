#pragma once

// A live socket that could not connect: the time-out, an instrument that is not the
// saved one, a cloud subscription without its entity or login. The text is the one
// the connection holder logs and shows.

#include "base/user_text.h"

#include <QString>

#include <stdexcept>

namespace client {

class LiveSocketError final : public std::runtime_error, public UserFacingError {
public:
    explicit LiveSocketError(const QString& text) : std::runtime_error(text.toStdString()), _text(text) {}

    [[nodiscard]] const QString& text() const { return _text; }
    [[nodiscard]] QString userText() const override { return _text; }

private:
    QString _text;
};

}  // namespace client
