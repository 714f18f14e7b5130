// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ErrorInfo.h"
#include "Result.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <type_traits>
#include <utility>

// Where a failure stops being an exception.
//
// The web client, the sign-in and the credential stores throw inside their
// coroutines.  Code that calls them awaits the task through resultOf() and
// reads a Result: the value, or the ErrorInfo of the failure (its kind to
// act on, its text to show).  Tasks are awaited by name, never as a
// temporary of the co_await expression (GCC 12 destroys those twice):
//
//     QCoro::Task<Result<ZozavTonePayload, ErrorInfo>> loading = resultOf(loadPayload(tone, auth));
//     const Result<ZozavTonePayload, ErrorInfo> payload = co_await std::move(loading);
//
// captured() is the same with the exception itself kept, for the places that
// hand it on unchanged: a flow that tidies up and then rethrows it, a shared
// load that gives it to every waiter.

template <typename T> QCoro::Task<Result<T, std::exception_ptr>> captured(QCoro::Task<T> task)
{
    std::exception_ptr failure;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            co_return Result<void, std::exception_ptr> {};
        } else {
            T value = co_await std::move(task);
            co_return Result<T, std::exception_ptr>(std::move(value));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    co_return Result<T, std::exception_ptr>(Failure(std::move(failure)));
}

template <typename T> QCoro::Task<Result<T, ErrorInfo>> resultOf(QCoro::Task<T> task)
{
    QCoro::Task<Result<T, std::exception_ptr>> settling = captured(std::move(task));
    Result<T, std::exception_ptr> settled = co_await std::move(settling);
    if (!settled)
        co_return Result<T, ErrorInfo>(Failure(errorInfo(settled.error())));
    if constexpr (std::is_void_v<T>)
        co_return Result<void, ErrorInfo> {};
    else
        co_return Result<T, ErrorInfo>(std::move(settled).value());
}
