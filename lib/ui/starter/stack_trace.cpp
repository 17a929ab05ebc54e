#include "ui/starter/stack_trace.h"

#include <QStringList>

#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <execinfo.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace shell {
namespace {

constexpr int kMaxFrames = 64;

QString demangled(const char* name)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return status == 0 && out ? QString::fromLocal8Bit(out.get()) : QString::fromLocal8Bit(name);
}

// The frames' names read from the modules' symbol tables (libdw), so local
// functions and the cold parts the optimiser splits off are named too, in a
// release build as in a debug one.
class Symbols {
public:
    Symbols()
    {
        static char* debuginfoPath = nullptr;
        static const Dwfl_Callbacks callbacks = {
            dwfl_linux_proc_find_elf, dwfl_standard_find_debuginfo, nullptr, &debuginfoPath};
        _dwfl = dwfl_begin(&callbacks);
        if (_dwfl && (dwfl_linux_proc_report(_dwfl, ::getpid()) != 0 || dwfl_report_end(_dwfl, nullptr, nullptr) != 0)) {
            dwfl_end(_dwfl);
            _dwfl = nullptr;
        }
    }
    ~Symbols()
    {
        if (_dwfl)
            dwfl_end(_dwfl);
    }
    Symbols(const Symbols&) = delete;
    Symbols& operator=(const Symbols&) = delete;

    // "name (module+0xoffset)" for a return address; empty when it lies in no known
    // module.
    [[nodiscard]] QString frame(std::uintptr_t returnAddress) const
    {
        if (!_dwfl || returnAddress == 0)
            return {};
        // The return address may be the first byte after its call: look one byte back.
        const std::uintptr_t address = returnAddress - 1;
        Dwfl_Module* module = dwfl_addrmodule(_dwfl, address);
        if (!module)
            return {};
        Dwarf_Addr start = 0;
        const char* file = nullptr;
        const char* moduleName = dwfl_module_info(module, nullptr, &start, nullptr, nullptr, nullptr, &file, nullptr);
        GElf_Off offset = 0;
        GElf_Sym symbol;
        const char* name = dwfl_module_addrinfo(module, address, &offset, &symbol, nullptr, nullptr, nullptr);
        const QString where = QString::fromLocal8Bit(file ? file : moduleName ? moduleName : "??");
        return QStringLiteral("%1 (%2+0x%3)")
            .arg(name ? demangled(name) : QStringLiteral("??"), where, QString::number(returnAddress - start, 16));
    }

private:
    Dwfl* _dwfl = nullptr;
};

// "lib.so(_ZN5shell3fooEv+0x1c) [0x7f…]" becomes "shell::foo() (lib.so+0x1c)": the
// dynamic symbols only, where the symbol tables cannot be read.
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
    return QStringLiteral("%1 (%2%3)").arg(demangled(mangled.constData()), file, raw.mid(plus, close - plus));
}

}  // namespace

QString currentStackTrace(int skip)
{
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    const Symbols symbols;
    std::unique_ptr<char*, decltype(&std::free)> fallback(nullptr, &std::free);
    QStringList lines;
    // Frame 0 is this function; the constructors of a traced failure are not its place.
    for (int i = 1 + skip; i < count; ++i) {
        QString frame = symbols.frame(reinterpret_cast<std::uintptr_t>(frames[i]));
        if (frame.isEmpty()) {
            if (!fallback)
                fallback.reset(backtrace_symbols(frames, count));
            if (!fallback)
                continue;
            frame = frameText(fallback.get()[i]);
        }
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
