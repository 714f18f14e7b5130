// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <memory>

// Base of every object that receives Bluetooth platform callbacks (the
// central's delegate, a peripheral's delegate).  Platform objects hold their
// delegate weakly, as the Bluetooth stack does: once the delegate has been
// destroyed no callback reaches it, even one that was already on its way.
class ZozavBluetoothDelegate
{
public:
    ZozavBluetoothDelegate() = default;
    ZozavBluetoothDelegate(const ZozavBluetoothDelegate &) = delete;
    ZozavBluetoothDelegate &operator=(const ZozavBluetoothDelegate &) = delete;
    virtual ~ZozavBluetoothDelegate() = default;

    // Expires when this delegate is destroyed.
    std::weak_ptr<const void> lifetime() const { return m_lifetime; }

private:
    std::shared_ptr<const int> m_lifetime = std::make_shared<const int>(0);
};

// A weak reference to a delegate: get() answers null once the delegate is gone.
template <class Delegate> class ZozavDelegateRef
{
public:
    ZozavDelegateRef() = default;
    explicit ZozavDelegateRef(Delegate *delegate)
        : m_delegate(delegate)
    {
        if (delegate)
            m_lifetime = delegate->lifetime();
    }

    Delegate *get() const { return m_lifetime.expired() ? nullptr : m_delegate; }

private:
    Delegate *m_delegate = nullptr;
    std::weak_ptr<const void> m_lifetime;
};
