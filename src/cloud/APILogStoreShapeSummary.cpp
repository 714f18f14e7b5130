// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "APILogStoreShapeSummary.h"

#include <QJsonArray>
#include <QJsonObject>

using ShapeSummary = APILogStore::ShapeSummary;

// Builds an array shape directly; with no element, m_element stays null and the array renders as
// "[]" followed by its count, as an empty parsed array does.
ShapeSummary ShapeSummary::array(std::optional<ShapeSummary> element, qsizetype count)
{
    ShapeSummary shape(Kind::Array);
    if (element)
        shape.m_element = std::make_unique<ShapeSummary>(std::move(*element));
    shape.m_count = count;
    return shape;
}

ShapeSummary ShapeSummary::object(std::map<QString, ShapeSummary> members)
{
    ShapeSummary shape(Kind::Object);
    shape.m_members = std::move(members);
    return shape;
}

// The renderings sit in a std::set, so duplicates collapse and renderInto lists them in ascending
// order, joined by '|'.
ShapeSummary ShapeSummary::any(std::set<QString> renderings)
{
    ShapeSummary shape(Kind::Any);
    shape.m_any = std::move(renderings);
    return shape;
}

// Summarising starts at depth 0, so the top-level value has no enclosing container.
ShapeSummary::ShapeSummary(const QJsonValue &json)
    : ShapeSummary(json, 0)
{
}

ShapeSummary::ShapeSummary(const QJsonValue &json, int depth)
    : m_kind(Kind::Any)
{
    // Only containers are cut off at the limit, and a primitive at any depth keeps its kind. With
    // maximumDepth 32, the outermost array is at depth 0, so thirty-two nested arrays render in
    // full and the thirty-third reads "…".
    const bool container = json.isArray() || json.isObject();
    if (container && depth >= maximumDepth) {
        m_any = { omission() };
        return;
    }
    switch (json.type()) {
    case QJsonValue::Null:
        m_kind = Kind::Null;
        break;
    case QJsonValue::String:
        m_kind = Kind::String;
        break;
    case QJsonValue::Bool:
        m_kind = Kind::Bool;
        break;
    case QJsonValue::Double:
        m_kind = Kind::Number;
        break;
    case QJsonValue::Array: {
        m_kind = Kind::Array;
        const QJsonArray elements = json.toArray();
        m_count = elements.size();
        // An empty array keeps m_element null and renders "[] count=0".
        if (elements.isEmpty())
            break;
        // Folding starts from the first element's shape; merging a shape with
        // itself changes nothing, so the first is summarised once only.
        std::unique_ptr<ShapeSummary> folded(new ShapeSummary(elements.first(), depth + 1));
        // Each later element is summarised once and absorbed into the one folded shape in place,
        // so no whole copy of the fold is made per element.
        for (qsizetype i = 1; i < elements.size(); ++i)
            folded->absorb(ShapeSummary(elements.at(i), depth + 1));
        m_element = std::move(folded);
        break;
    }
    case QJsonValue::Object: {
        m_kind = Kind::Object;
        const QJsonObject members = json.toObject();
        for (auto it = members.begin(); it != members.end(); ++it)
            m_members.insert_or_assign(it.key(), ShapeSummary(it.value(), depth + 1));
        break;
    }
    // Undefined keeps the default kind Any, with the single rendering "unknown".
    case QJsonValue::Undefined:
        m_any = { QStringLiteral("unknown") };
        break;
    }
}

// The nested element shape is cloned, so a copy never shares it with the original.
ShapeSummary::ShapeSummary(const ShapeSummary &other)
    : m_kind(other.m_kind)
    , m_element(other.m_element ? std::make_unique<ShapeSummary>(*other.m_element) : nullptr)
    , m_count(other.m_count)
    , m_members(other.m_members)
    , m_any(other.m_any)
{
}

ShapeSummary &ShapeSummary::operator=(const ShapeSummary &other)
{
    // Copying into a temporary and move-assigning it replaces all members together.
    if (this != &other)
        *this = ShapeSummary(other);
    return *this;
}

ShapeSummary::~ShapeSummary() = default;

bool ShapeSummary::isPrimitive() const
{
    return m_kind == Kind::Null || m_kind == Kind::String || m_kind == Kind::Number || m_kind == Kind::Bool;
}

// renderInto can overshoot the limit by what it appended last. The cut keeps maximumLength - 1
// characters and adds "…", so the result is at most 8192 characters.
QString ShapeSummary::render() const
{
    QString out;
    renderInto(out, maximumLength);
    if (out.size() > maximumLength) {
        out.truncate(maximumLength - 1);
        out += omission();
    }
    return out;
}

void ShapeSummary::renderInto(QString &out, qsizetype limit) const
{
    // Checked on entry and before each member or rendering, so walking a huge shape stops once the
    // output is long enough. Closing brackets and counts can still be appended, and render() cuts
    // them.
    if (out.size() > limit)
        return;
    switch (m_kind) {
    case Kind::Null:
        out += QLatin1String("null");
        return;
    case Kind::String:
        out += QLatin1String("string");
        return;
    case Kind::Number:
        out += QLatin1String("number");
        return;
    case Kind::Bool:
        out += QLatin1String("bool");
        return;
    case Kind::Array:
        if (m_element) {
            out += QLatin1Char('[');
            m_element->renderInto(out, limit);
            out += QLatin1Char(']');
        } else {
            out += QLatin1String("[]");
        }
        // An array of three numbers renders "[number] count=3".
        out += QLatin1String(" count=") + QString::number(m_count);
        return;
    case Kind::Object: {
        out += QLatin1Char('{');
        bool first = true;
        for (const auto &[key, value] : m_members) {
            if (out.size() > limit)
                return;
            if (!first)
                out += QLatin1Char(',');
            first = false;
            // Keys are written as they stand between the quotes, with no escaping.
            out += QLatin1Char('"') + key + QLatin1String("\":");
            value.renderInto(out, limit);
        }
        out += QLatin1Char('}');
        return;
    }
    case Kind::Any: {
        bool first = true;
        for (const QString &rendering : m_any) { // a std::set is sorted already
            if (out.size() > limit)
                return;
            if (!first)
                out += QLatin1Char('|');
            first = false;
            out += rendering;
        }
        return;
    }
    }
}

ShapeSummary ShapeSummary::merge(const ShapeSummary &a, const ShapeSummary &b)
{
    ShapeSummary merged = a;
    // b is copied because absorb consumes its argument.
    merged.absorb(ShapeSummary(b));
    return merged;
}

void ShapeSummary::absorb(ShapeSummary &&b)
{
    // Two primitives of the same kind are already covered, so nothing changes.
    if (isPrimitive() && m_kind == b.m_kind)
        return;
    if (m_kind == Kind::Array && b.m_kind == Kind::Array) {
        // The count becomes b's, so folding several inner arrays keeps the length of the last one
        // absorbed.
        m_count = b.m_count;
        if (m_element && b.m_element)
            m_element->absorb(std::move(*b.m_element));
        else if (b.m_element)
            m_element = std::move(b.m_element);
        return;
    }
    if (m_kind == Kind::Object && b.m_kind == Kind::Object) {
        // Keys from either side are kept, and a key in both has its shapes absorbed recursively.
        // Example: {"a":number} absorbing {"a":null,"b":bool} gives {"a":null|number,"b":bool}.
        for (auto &[key, value] : b.m_members) {
            auto it = m_members.find(key);
            if (it == m_members.end())
                m_members.emplace(key, std::move(value));
            else
                it->second.absorb(std::move(value));
        }
        return;
    }
    if (m_kind == Kind::Any && b.m_kind == Kind::Any) {
        // std::set::merge moves b's renderings over and leaves duplicates behind.
        m_any.merge(b.m_any);
        return;
    }
    if (m_kind == Kind::Any) {
        // A concrete b joins the existing set as its rendered text.
        m_any.insert(b.render());
        return;
    }
    // This shape becomes an Any: b's set (when b is one) or both renderings.
    std::set<QString> renderings;
    if (b.m_kind == Kind::Any)
        renderings = std::move(b.m_any);
    else
        renderings.insert(b.render());
    // Example: a String absorbing an array of two numbers gets {"[number] count=2","string"},
    // rendered "[number] count=2|string" because '[' sorts before 's'.
    renderings.insert(render());
    *this = any(std::move(renderings));
}
