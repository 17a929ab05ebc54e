#pragma once

// What the log facility and the console received while a test ran.

#include "base/log.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace support {

// Clears the history on creation; texts() lists what was recorded since.
class LogCapture {
public:
    LogCapture() { client::clearLogs(); }

    [[nodiscard]] QStringList texts() const
    {
        QStringList out;
        for (const auto& m : client::historyLogs())
            out << m.message;
        return out;
    }

    [[nodiscard]] bool contains(const QString& part) const
    {
        for (const auto& text : texts()) {
            if (text.contains(part))
                return true;
        }
        return false;
    }

    [[nodiscard]] QString joined() const { return texts().join(QLatin1Char('\n')); }
};

// Captures everything written to standard output between construction and take().
class ConsoleCapture {
public:
    ConsoleCapture() { testing::internal::CaptureStdout(); }
    ~ConsoleCapture()
    {
        if (!_taken)
            testing::internal::GetCapturedStdout();
    }

    [[nodiscard]] QString take()
    {
        _taken = true;
        return QString::fromStdString(testing::internal::GetCapturedStdout());
    }

private:
    bool _taken = false;
};

}  // namespace support
