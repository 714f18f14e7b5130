#include "ToneCachedPage.h"

ToneCachedPage ToneCachedPage::removingTone(const QString &id) const
{
    ToneCachedPage page = *this;
    page.tones.removeIf([&id](const CloudTone &tone) { return tone.id == id; });
    return page;
}
