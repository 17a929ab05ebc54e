#pragma once

// An immutable value of a type without value equality (Target, FactoryCalibration),
// shared between copies of a state. Two are equal only when they hold the very same
// object, so a state that keeps an entry compares equal and one given a new entry
// (even an identical copy) does not.

#include <memory>
#include <utility>

namespace client {

template <typename T>
class SameObject final {
public:
    explicit SameObject(T value) : _value(std::make_shared<const T>(std::move(value))) {}

    [[nodiscard]] const T& get() const { return *_value; }
    [[nodiscard]] const T& operator*() const { return *_value; }
    [[nodiscard]] const T* operator->() const { return _value.get(); }

    bool operator==(const SameObject& other) const { return _value == other._value; }

private:
    std::shared_ptr<const T> _value;
};

}  // namespace client
