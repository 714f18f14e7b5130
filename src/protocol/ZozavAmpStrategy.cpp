#include "ZozavAmpStrategy.h"

#include "ZozavToneParser.h"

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
    return ZozavToneParser::parseZozav2(body);
}

ZozavParsedTone ZozavToneParser::ZozavGOStrategy::parse(const QByteArray &body, const DebugLogger *) const
{
    return ZozavToneParser::parseWithFallbacks(body);
}

ZozavParsedTone ZozavToneParser::FullFallbackStrategy::parse(
    const QByteArray &body, const DebugLogger *) const
{
    return ZozavToneParser::parseWithFallbacks(body);
}
