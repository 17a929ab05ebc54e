/*
 * Declares the levels of one reply, from the response down to a single point, each with equality,
 * JSON conversion both ways and a text form. Every level holds the next by value, so comparing two
 * responses compares the whole tree, lists in order.
 */
#pragma once

// What "getAvailableCruisePathOptions" reports: the id a new path will get, and per
// path the id a new point will get and its points. Every member is required but
// "fallbackFor".

#include "base/json.h"
#include "instrument/rpc/m7/cruise_path.h"

#include <QList>
#include <QString>

#include <optional>

namespace client {

struct AvailableCruisePoint {
    int id = 0;
    bool isPlaceholder = false;
    int targetCount = 0;

    bool operator==(const AvailableCruisePoint&) const = default;

    [[nodiscard]] static AvailableCruisePoint fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

struct AvailableCruisePath {
    bool enabled = false;
    int id = 0;
    // The only optional member here; none never equals a held reference.
    std::optional<FallbackForRef> fallbackFor;
    // Taken from the reply and not computed from points, so editing the list leaves it unchanged.
    int nextPointId = 0;
    QList<AvailableCruisePoint> points;

    bool operator==(const AvailableCruisePath&) const = default;

    [[nodiscard]] static AvailableCruisePath fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

struct AvailableCruisePathData {
    // Likewise independent of paths once read.
    int nextPathId = 0;
    QList<AvailableCruisePath> paths;

    bool operator==(const AvailableCruisePathData&) const = default;

    [[nodiscard]] static AvailableCruisePathData fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

struct GetAvailableCruisePathOptionsResponse {
    QString code;
    QString msg;
    AvailableCruisePathData data;

    bool operator==(const GetAvailableCruisePathOptionsResponse&) const = default;

    [[nodiscard]] static GetAvailableCruisePathOptionsResponse fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

}  // namespace client
