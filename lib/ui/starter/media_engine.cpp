/*
 * Fixes the numeric locale the video engine needs, and runs an initialiser so that its exceptions
 * end as console output.
 */
#include "ui/starter/media_engine.h"

#include "base/log.h"
#include "ui/starter/stack_trace.h"

#include <clocale>
#include <exception>

namespace shell {

void initMediaEngine()
{
    // Process-wide, but only for numbers: text, dates and the other categories keep their locale.
    if (!std::setlocale(LC_NUMERIC, "C"))
        throw TracedError("the C number format cannot be set");
}

void startMediaEngine(const std::function<void()>& init)
{
    try {
        init();
    } catch (const std::exception& e) {
        client::consolePrint(QString::fromLatin1(kMediaEngineName) + QStringLiteral(" 初始化失败: ")
                             + QString::fromUtf8(e.what()) + QLatin1Char('\n') + stackOf(e));
    } catch (...) {
        client::consolePrint(QString::fromLatin1(kMediaEngineName) + QStringLiteral(" 初始化失败: unknown error\n")
                             + currentStackTrace());
    }
}

}  // namespace shell
