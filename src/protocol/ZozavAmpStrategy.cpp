#include "ZozavAmpStrategy.h"

#include "ZozavToneParser.h"

namespace {

// A read tone with every field of its body beside it.
ZozavParsedTone withBody(ZozavParsedTone parsed, const QByteArray &body)
{
    if (parsed.succeeded())
        parsed.body = ZozavToneBody::read(body);
    return parsed;
}

} // namespace

const ZozavAmpStrategy &ZozavAmpStrategy::forModel(ZozavAmpModel model)
{
    static const ZozavToneParser::Zozav2Strategy zozav2;
    static const ZozavToneParser::ZozavGOStrategy zozavGO;
    static const ZozavToneParser::FullFallbackStrategy fallback;
    switch (model) {
    case ZozavAmpModel::Zozav2:
        return zozav2;
    case ZozavAmpModel::ZozavGO:
        return zozavGO;
    case ZozavAmpModel::Zozav40:
    case ZozavAmpModel::Unknown:
        break;
    }
    return fallback;
}

ZozavParsedTone ZozavToneParser::Zozav2Strategy::parse(const QByteArray &body, const DebugLogger *) const
{
    return withBody(ZozavToneParser::parseZozav2(body), body);
}

ZozavParsedTone ZozavToneParser::ZozavGOStrategy::parse(const QByteArray &body, const DebugLogger *) const
{
    return withBody(ZozavToneParser::parseWithFallbacks(body), body);
}

ZozavParsedTone ZozavToneParser::FullFallbackStrategy::parse(
    const QByteArray &body, const DebugLogger *) const
{
    return withBody(ZozavToneParser::parseWithFallbacks(body), body);
}
