// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

// The error half of a Result, spelled out at the return site:
//     return Failure(QStringLiteral("$.meta: expected an object"));
template <typename E> struct Failure
{
    explicit Failure(E e)
        : error(std::move(e))
    {
    }
    E error;
};

template <typename E> Failure(E) -> Failure<E>;

// A value or the reason there is none (a small stand-in for std::expected,
// which C++20 lacks).  The error defaults to a text for the reader.
//
// A default-constructed Result holds a value-initialised T, as std::expected
// does; this lets coroutine helpers such as QCoro::waitFor hold one.
template <typename T, typename E = QString> class [[nodiscard]] Result
{
public:
    using value_type = T;
    using error_type = E;

    Result() requires std::is_default_constructible_v<T> : m_state(std::in_place_index<0>) { }
    Result(const T &value)
        : m_state(std::in_place_index<0>, value)
    {
    }
    Result(T &&value)
        : m_state(std::in_place_index<0>, std::move(value))
    {
    }
    template <typename F>
    requires std::is_constructible_v<E, F> Result(Failure<F> failure)
        : m_state(std::in_place_index<1>, std::move(failure.error))
    {
    }

    bool hasValue() const noexcept { return m_state.index() == 0; }
    explicit operator bool() const noexcept { return hasValue(); }

    // Reading the wrong half throws std::bad_variant_access.
    const T &value() const & { return std::get<0>(m_state); }
    T &value() & { return std::get<0>(m_state); }
    T &&value() && { return std::get<0>(std::move(m_state)); }
    const E &error() const & { return std::get<1>(m_state); }
    E &&error() && { return std::get<1>(std::move(m_state)); }

    const T &operator*() const & { return value(); }
    T &&operator*() && { return std::move(*this).value(); }
    const T *operator->() const { return &value(); }

    T valueOr(T fallback) const & { return hasValue() ? value() : std::move(fallback); }

private:
    std::variant<T, E> m_state;
};

// Success without a value, or the reason it failed: what a write returns.
//     Result<void> saved = store.insert(tone);
//     if (!saved) show(saved.error());
template <typename E> class [[nodiscard]] Result<void, E>
{
public:
    using value_type = void;
    using error_type = E;

    Result() = default;
    template <typename F>
    requires std::is_constructible_v<E, F> Result(Failure<F> failure)
        : m_error(std::move(failure.error))
    {
    }

    bool hasValue() const noexcept { return !m_error.has_value(); }
    explicit operator bool() const noexcept { return hasValue(); }

    // Reading the error of a success throws std::bad_optional_access.
    const E &error() const & { return m_error.value(); }
    E &&error() && { return std::move(m_error).value(); }

private:
    std::optional<E> m_error;
};
