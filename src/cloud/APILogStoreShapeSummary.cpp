#include "APILogStoreShapeSummary.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

using ShapeSummary = APILogStore::ShapeSummary;

ShapeSummary ShapeSummary::array(std::optional<ShapeSummary> element, qsizetype count)
{
    ShapeSummary shape(Kind::Array);
    if (element)
        shape.m_element = std::make_shared<const ShapeSummary>(std::move(*element));
    shape.m_count = count;
    return shape;
}

ShapeSummary ShapeSummary::object(std::map<QString, ShapeSummary> members)
{
    ShapeSummary shape(Kind::Object);
    for (auto &[key, value] : members)
        shape.m_members.emplace(key, std::make_shared<const ShapeSummary>(std::move(value)));
    return shape;
}

ShapeSummary ShapeSummary::any(std::set<QString> renderings)
{
    ShapeSummary shape(Kind::Any);
    shape.m_any = std::move(renderings);
    return shape;
}

ShapeSummary::ShapeSummary(const QJsonValue &json)
    : m_kind(Kind::Any)
{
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
        if (elements.isEmpty())
            break;
        ShapeSummary folded(elements.first());
        for (const QJsonValue &element : elements)
            folded = merge(folded, ShapeSummary(element));
        m_element = std::make_shared<const ShapeSummary>(std::move(folded));
        break;
    }
    case QJsonValue::Object: {
        m_kind = Kind::Object;
        const QJsonObject members = json.toObject();
        for (auto it = members.begin(); it != members.end(); ++it)
            m_members[it.key()] = std::make_shared<const ShapeSummary>(it.value());
        break;
    }
    case QJsonValue::Undefined:
        m_any = { QStringLiteral("unknown") };
        break;
    }
}

bool ShapeSummary::isPrimitive() const
{
    return m_kind == Kind::Null || m_kind == Kind::String || m_kind == Kind::Number || m_kind == Kind::Bool;
}

QString ShapeSummary::render() const
{
    switch (m_kind) {
    case Kind::Null:
        return QStringLiteral("null");
    case Kind::String:
        return QStringLiteral("string");
    case Kind::Number:
        return QStringLiteral("number");
    case Kind::Bool:
        return QStringLiteral("bool");
    case Kind::Array:
        if (!m_element)
            return QStringLiteral("[] count=%1").arg(m_count);
        return QStringLiteral("[%1] count=%2").arg(m_element->render()).arg(m_count);
    case Kind::Object: {
        QStringList entries;
        for (const auto &[key, value] : m_members)
            entries << QLatin1Char('"') + key + QStringLiteral("\":") + value->render();
        return QLatin1Char('{') + entries.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    case Kind::Any: {
        QStringList parts(m_any.begin(), m_any.end()); // a std::set is sorted already
        return parts.join(QLatin1Char('|'));
    }
    }
    return {};
}

ShapeSummary ShapeSummary::merge(const ShapeSummary &a, const ShapeSummary &b)
{
    if (a.isPrimitive() && a.m_kind == b.m_kind)
        return a;
    if (a.m_kind == Kind::Array && b.m_kind == Kind::Array) {
        ShapeSummary merged(Kind::Array);
        merged.m_count = b.m_count;
        if (a.m_element && b.m_element)
            merged.m_element = std::make_shared<const ShapeSummary>(merge(*a.m_element, *b.m_element));
        else
            merged.m_element = a.m_element ? a.m_element : b.m_element;
        return merged;
    }
    if (a.m_kind == Kind::Object && b.m_kind == Kind::Object) {
        ShapeSummary merged = a;
        for (const auto &[key, value] : b.m_members) {
            auto it = merged.m_members.find(key);
            if (it == merged.m_members.end())
                merged.m_members.emplace(key, value);
            else
                it->second = std::make_shared<const ShapeSummary>(merge(*it->second, *value));
        }
        return merged;
    }
    if (a.m_kind == Kind::Any && b.m_kind == Kind::Any) {
        ShapeSummary merged = a;
        merged.m_any.insert(b.m_any.begin(), b.m_any.end());
        return merged;
    }
    if (a.m_kind == Kind::Any) {
        ShapeSummary merged = a;
        merged.m_any.insert(b.render());
        return merged;
    }
    if (b.m_kind == Kind::Any) {
        ShapeSummary merged = b;
        merged.m_any.insert(a.render());
        return merged;
    }
    return any({ a.render(), b.render() });
}
