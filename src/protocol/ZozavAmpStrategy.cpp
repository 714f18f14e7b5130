#include "ZozavAmpStrategy.h"

#include "ZozavToneParser.h"

const ZozavAmpStrategy &ZozavAmpStrategy::forModel(ZozavAmpModel model)
{
    static const ZozavToneParser::Zozav2Strategy zozav2;
    static const ZozavToneParser::ZozavGOStrategy zozavGO;
    static const ZozavToneParser::FullFallbackStrategy fallback;
    switch (model) {
    case ZozavAmpModel::zozav2:
        return zozav2;
    case ZozavAmpModel::zozavGO:
        return zozavGO;
    case ZozavAmpModel::zozav40:
    case ZozavAmpModel::unknown:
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
