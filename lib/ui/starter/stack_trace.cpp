#include "ui/starter/stack_trace.h"

#include <QStringList>

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace shell {
namespace {

constexpr int kMaxFrames = 64;

// "lib.so(_ZN5shell3fooEv+0x1c) [0x7f…]" becomes "shell::foo() (lib.so+0x1c)".
QString frameText(const char* symbol)
{
    const QString raw = QString::fromLocal8Bit(symbol);
    const qsizetype open = raw.indexOf(QLatin1Char('('));
    const qsizetype plus = raw.indexOf(QLatin1Char('+'), open);
    const qsizetype close = raw.indexOf(QLatin1Char(')'), open);
    if (open < 0 || close < 0)
        return raw;
    const QString file = raw.left(open);
    if (plus < 0 || plus > close || plus == open + 1)
        return QStringLiteral("%1 (%2)").arg(QStringLiteral("??"), file + raw.mid(open + 1, close - open - 1));
    const QByteArray mangled = raw.mid(open + 1, plus - open - 1).toLocal8Bit();
    const QString offset = raw.mid(plus, close - plus);
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status), &std::free);
    const QString name = status == 0 && demangled ? QString::fromLocal8Bit(demangled.get()) : QString::fromLocal8Bit(mangled);
    return QStringLiteral("%1 (%2%3)").arg(name, file, offset);
}

}  // namespace

QString currentStackTrace(int skip)
{
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, count), &std::free);
    if (!symbols)
        return {};
    QStringList lines;
    // Frame 0 is this function; the constructors of a traced failure are not its place.
    for (int i = 1 + skip; i < count; ++i) {
        const QString frame = frameText(symbols.get()[i]);
        if (lines.isEmpty() && frame.startsWith(u"shell::TracedError::TracedError"))
            continue;
        lines << QStringLiteral("#%1 %2").arg(lines.size()).arg(frame);
    }
    return lines.join(QLatin1Char('\n'));
}

TracedError::TracedError(const std::string& what) : std::runtime_error(what), _stack(currentStackTrace()) {}

QString stackOf(const std::exception& error)
{
    if (const auto* traced = dynamic_cast<const TracedError*>(&error))
        return traced->stack();
    return currentStackTrace(1);
}

}  // namespace shell
