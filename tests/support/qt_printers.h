#pragma once

// Readable GoogleTest failure messages for Qt values. Included into every test source.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest-printers.h>

#include <concepts>
#include <optional>
#include <ostream>
#include <string_view>
#include <type_traits>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << '"' << b.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']'; }
inline void PrintTo(const QUrl& u, std::ostream* os) { *os << u.toString().toStdString(); }

namespace named_test_row {

// Hides every other PrintTo, so only one found beside the row's own type counts.
void PrintTo() = delete;

template <typename T>
concept HasOwnPrinter = requires(const T& row, std::ostream* os) { PrintTo(row, os); };

}  // namespace named_test_row

// A table row with a `name` and no printer of its own prints as that name, in
// failure messages and in the test list ("GetParam() = dropped"), never as a dump of
// its bytes.
template <typename T>
concept NamedTestRow = std::is_class_v<T> && !std::is_const_v<T> && !named_test_row::HasOwnPrinter<T>
    && requires(const T& row) {
           { row.name } -> std::convertible_to<std::string_view>;
       };

namespace testing::internal {

template <typename T>
    requires NamedTestRow<T>
class UniversalPrinter<T> {
public:
    static void Print(const T& row, ::std::ostream* os)
    {
        if constexpr (std::is_pointer_v<std::remove_cvref_t<decltype(row.name)>>) {
            if (!row.name) {
                *os << "(unnamed)";
                return;
            }
        }
        *os << std::string_view(row.name);
    }
};

}  // namespace testing::internal
