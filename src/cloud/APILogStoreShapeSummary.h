// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "APILogStore.h"

#include <QJsonValue>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <set>

// The shape of a JSON value with every value left out: which kinds appear
// where, the keys of objects and the length of arrays.  Used for the
// response_shape field of the web-request log.
//
// A reply from the server may be built to make this expensive, so the work
// is bounded: every value is summarised once and merged in place, values
// nested deeper than maximumDepth read "…", and a rendering longer than
// maximumLength characters is cut and ends in "…".
class APILogStore::ShapeSummary
{
public:
    enum class Kind { Array, Object, Any, Null, String, Number, Bool };

    // Containers below this many enclosing ones are not looked into.
    static constexpr int maximumDepth = 32;
    // The longest rendering, its closing "…" included.
    static constexpr qsizetype maximumLength = 8192;
    // What stands for what is left out.
    static QString omission() { return QString(QChar(0x2026)); }

    static ShapeSummary null() { return ShapeSummary(Kind::Null); }
    static ShapeSummary string() { return ShapeSummary(Kind::String); }
    static ShapeSummary number() { return ShapeSummary(Kind::Number); }
    static ShapeSummary boolean() { return ShapeSummary(Kind::Bool); }
    static ShapeSummary array(std::optional<ShapeSummary> element, qsizetype count);
    static ShapeSummary object(std::map<QString, ShapeSummary> members);
    static ShapeSummary any(std::set<QString> renderings);

    explicit ShapeSummary(const QJsonValue &json);

    ShapeSummary(const ShapeSummary &other);
    ShapeSummary &operator=(const ShapeSummary &other);
    ShapeSummary(ShapeSummary &&) noexcept = default;
    ShapeSummary &operator=(ShapeSummary &&) noexcept = default;
    ~ShapeSummary();

    Kind kind() const { return m_kind; }

    // "string", "[number] count=3", {"a":bool}, "null|number" ...
    QString render() const;

    // The shape that covers both: used to fold the elements of an array.
    static ShapeSummary merge(const ShapeSummary &a, const ShapeSummary &b);

private:
    explicit ShapeSummary(Kind kind)
        : m_kind(kind)
    {
    }
    ShapeSummary(const QJsonValue &json, int depth);
    bool isPrimitive() const;
    // Makes this the merge of itself and `other`, reusing both.
    void absorb(ShapeSummary &&other);
    // Appends the rendering to `out`, stopping once `out` is past `limit`.
    void renderInto(QString &out, qsizetype limit) const;

    Kind m_kind;
    // Array: the folded element shape (none for an empty array) and count.
    std::unique_ptr<ShapeSummary> m_element;
    qsizetype m_count = 0;
    // Object: members by key, in ascending key order.
    std::map<QString, ShapeSummary> m_members;
    // Any: the renderings met.
    std::set<QString> m_any;
};
