#pragma once

#include "APILogStore.h"

#include <QJsonValue>
#include <QString>

#include <map>
#include <memory>
#include <set>

// The shape of a JSON value with every value left out: which kinds appear
// where, the keys of objects and the length of arrays.  Used for the
// response_shape field of the web-request log.
class APILogStore::ShapeSummary
{
public:
    enum class Kind { Array, Object, Any, Null, String, Number, Bool };

    static ShapeSummary null() { return ShapeSummary(Kind::Null); }
    static ShapeSummary string() { return ShapeSummary(Kind::String); }
    static ShapeSummary number() { return ShapeSummary(Kind::Number); }
    static ShapeSummary boolean() { return ShapeSummary(Kind::Bool); }
    static ShapeSummary array(std::optional<ShapeSummary> element, qsizetype count);
    static ShapeSummary object(std::map<QString, ShapeSummary> members);
    static ShapeSummary any(std::set<QString> renderings);

    explicit ShapeSummary(const QJsonValue &json);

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
    bool isPrimitive() const;

    Kind m_kind;
    // Array: the folded element shape (none for an empty array) and count.
    std::shared_ptr<const ShapeSummary> m_element;
    qsizetype m_count = 0;
    // Object: members by key, in ascending key order.
    std::map<QString, std::shared_ptr<const ShapeSummary>> m_members;
    // Any: the renderings met.
    std::set<QString> m_any;
};
