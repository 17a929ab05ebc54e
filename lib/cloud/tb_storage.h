#pragma once

// Where the cloud client keeps its token pair between runs. Failures throw.

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace cloud {

inline constexpr char kJwtTokenKey[] = "jwt_token";
inline constexpr char kRefreshTokenKey[] = "refresh_token";

class TbStorage {
public:
    virtual ~TbStorage() = default;

    [[nodiscard]] virtual QCoro::Task<std::optional<QString>> getItem(QString key) = 0;
    [[nodiscard]] virtual QCoro::Task<> setItem(QString key, QString value) = 0;
    [[nodiscard]] virtual QCoro::Task<> deleteItem(QString key) = 0;
};

}  // namespace cloud
