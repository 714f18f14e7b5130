// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// Where a value sits in a JSON document: the name of the root ("$") and the
// keys and indexes that lead from it, written out as
//     $[3].creator.userprofile.followed
// Decoding hands a path down to every member and element it reads, and reads
// far more than it ever reports, so a step only refers to the path it
// extends and the text is written by toString() alone, when a failure names
// the place.  A step therefore must not outlive the path it extends: hand
// one down a call, never keep one.
class JsonPath
{
public:
    // A root.  Implicit, so a decoder can be handed its root as text.
    JsonPath(QString root)
        : m_root(std::move(root))
    {
    }

    // The member under `key` (a literal that outlives the path).
    JsonPath key(const char *key) const & { return JsonPath(this, key, 0); }
    // The element at `index`.
    JsonPath index(qsizetype index) const & { return JsonPath(this, nullptr, index); }
    // A step from a temporary would refer to a path already gone.
    JsonPath key(const char *key) const && = delete;
    JsonPath index(qsizetype index) const && = delete;

    QString toString() const;

private:
    JsonPath(const JsonPath *parent, const char *key, qsizetype index)
        : m_parent(parent)
        , m_key(key)
        , m_index(index)
    {
    }

    void appendTo(QString &text) const;

    const JsonPath *m_parent = nullptr; // null for a root
    const char *m_key = nullptr; // a member step; else an element step
    qsizetype m_index = 0;
    QString m_root;
};
